#include "graphics/GraphicsGL.h"

#include <GLES2/gl2.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "graphics/FontGL.h"
#include "graphics/GLShader.h"
#include "graphics/HiddenQuads.h"
#include "graphics/Kazmath.h"
#include "graphics/KeptFrames.h"
#include "graphics/QuadBatch.h"
#include "graphics/TextureAtlas.h"
#include "graphics/TextureChanges.h"
#include "graphics/TextureChar.h"
#include "graphics/TextureGL.h"
#include "graphics/WString.h"

using graphics::Box;
using graphics::DrawCall;
using graphics::DrawTarget;
using graphics::HiddenQuads;
using graphics::QuadBatch;
using graphics::Run;

GLShaderColor* GraphicsGL::shaderColor = nullptr;
GLShaderTexture* GraphicsGL::shaderTexture = nullptr;
GLMatrix GraphicsGL::projectionMatrix;
GLMatrix GraphicsGL::modelViewMatrix;
GLMatrix GraphicsGL::worldMatrix;
GLMatrix GraphicsGL::PMWMatrix;
GLMatrix GraphicsGL::cameraMatrix;
float GraphicsGL::vertexPoint[12] = {};
float GraphicsGL::coordPoint[8] = {0, 1, 1, 1, 1, 0, 0, 0};
float GraphicsGL::colorPoint[16] = {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1};
FontGL* GraphicsGL::curFont = nullptr;
int GraphicsGL::screenW = 0;
int GraphicsGL::screenH = 0;
long GraphicsGL::drawCallCount = 0;

namespace {

// Texture coordinates of the corners (left-bottom, right-bottom, right-top, left-top) by flip mode; v = 0
// is the image's top row.
constexpr float kFlipCoords[4][8] = {
    {0, 1, 1, 1, 1, 0, 0, 0},  // upright
    {1, 1, 0, 1, 0, 0, 1, 0},  // mirrored left-right
    {0, 0, 1, 0, 1, 1, 0, 1},  // mirrored top-bottom
    {1, 0, 0, 0, 0, 1, 1, 1},  // turned by 180 degrees
};

// coordPoint as sampled from an image that lies in a rectangle of its texture (an atlas page): 0..1 becomes
// the rectangle, so each flip mirrors inside the image; written to `inPage`. A texture of its own is
// sampled as it is.
const float* sampledCoords(const AtlasSlot& slot, float (&inPage)[8]) {
    const float u0 = slot.u0;
    const float v0 = slot.v0;
    const float u1 = slot.u1;
    const float v1 = slot.v1;
    if (u0 == 0 && v0 == 0 && u1 == 1 && v1 == 1) {
        return GraphicsGL::coordPoint;
    }
    for (int corner = 0; corner < 4; ++corner) {
        inPage[corner * 2] = u0 + GraphicsGL::coordPoint[corner * 2] * (u1 - u0);
        inPage[corner * 2 + 1] = v0 + GraphicsGL::coordPoint[corner * 2 + 1] * (v1 - v0);
    }
    return inPage;
}

// The quads gathered and not yet drawn.
QuadBatch pending;
// The frame-reuse room, behind the contract the facade draws frames through.
graphics::KeptFrames keptFrames;
graphics::FrameReuse& frames = keptFrames;

// Whether the viewport is the design's size, as last read for this design size; init reads it again, since
// a context of its own (a new surface, one given back after a loss) may have a viewport of another size.
struct ViewCheck {
    int designW = -1;
    int designH = -1;
    bool matches = false;
};

ViewCheck viewCheck;

// init has set the renderer up, and release has not taken it down: a context given back gets its programs.
bool programsWanted = false;

void clearToBlack() {
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
}

void multiplyWorld(const GLMatrix& m) {
    Kazmath::kmMat4Multiply(GraphicsGL::worldMatrix.mat, GraphicsGL::worldMatrix.mat, m.mat);
}

}  // namespace

// Texels that change under quads not yet drawn would change those quads' pixels: whatever samples them is
// drawn first.
const bool GraphicsGL::listening = TextureChanges::listen([](const bool seenByPending) {
    if (seenByPending) {
        flush();
    }
    texturesChanging();
});

void GraphicsGL::getView(int& w, int& h) {
    // A lost context has no viewport to tell: w and h stay what the caller knows.
    if (RendererState::contextLost) {
        return;
    }
    GLint viewport[4] = {};
    glGetIntegerv(GL_VIEWPORT, viewport);
    w = viewport[2];
    h = viewport[3];
}

void GraphicsGL::init(int width, int height) {
    // Quads left from an earlier GL context name textures that no longer exist.
    pending.clear();
    release();
    viewCheck = ViewCheck();
    programsWanted = true;
    screenW = width;
    screenH = height;
    if (RendererState::contextLost) {
        // A lost context compiles nothing, which would end the game: the programs come with the context.
        initMatrix(width, height);
        return;
    }
    frames.contextMade();
    initShaderColor();
    initShaderTexture();
    initMatrix(width, height);
}

void GraphicsGL::release() {
    // A program still in use would only be flagged for deletion, and live on with the context.
    if (!RendererState::contextLost) {
        glUseProgram(0);
    }
    programsWanted = false;
    delete shaderColor;
    shaderColor = nullptr;
    delete shaderTexture;
    shaderTexture = nullptr;
    frames.dropPictures();
}

void GraphicsGL::prepare() {
    if (RendererState::contextLost) {
        return;
    }
    flush();
    const long calls = drawCallCount;
    float colour[16];
    float corners[12];
    std::copy(colorPoint, colorPoint + 16, colour);
    std::copy(vertexPoint, vertexPoint + 12, corners);
    unsigned int page = 0;
    float u = 0.0f;
    float v = 0.0f;
    if (RendererState::tuning.sharedPages && TextureAtlas::prepare() &&
        TextureAtlas::whiteTexel(0, page, u, v)) {
        // One pixel at the bottom-left corner, transparent black: under any blend it leaves the pixel black.
        const float pixel = 1.0f;
        const std::vector<BatchVertex> quad = {{0, 0, 0, 1, u, v, 0, 0, 0, 0},
                                               {pixel, 0, 0, 1, u, v, 0, 0, 0, 0},
                                               {pixel, pixel, 0, 1, u, v, 0, 0, 0, 0},
                                               {0, pixel, 0, 1, u, v, 0, 0, 0, 0}};
        shaderTexture->use();
        shaderTexture->PMWUniformMatrix(cameraMatrix.mat);
        glBindTexture(GL_TEXTURE_2D, page);
        for (const int blend : {BLEND_ALPHA, BLEND_ADD}) {
            for (const bool solid : {false, true}) {
                for (const bool nearest : {false, true}) {
                    drawBatch(quad, blend, solid, nearest);
                }
            }
        }
    }
    // The colour program, for a context without pages.
    IdentityWorld();
    updataVertexPoint(0, 0, 1, 1);
    updataColorPoint(0, 0, 0, 0);
    updataPMWMatrix();
    shaderColor->use();
    shaderColor->PMWUniformMatrix(PMWMatrix.mat);
    shaderColor->positionVertexAttrib(3, 12, vertexPoint);
    shaderColor->colorVertexAttrib(4, 16, colorPoint);
    updataBlendFunc(BLEND_ALPHA);
    glDrawArrays(GL_TRIANGLE_FAN, 0, 4);
    glDisable(GL_BLEND);
    glFinish();
    // The pixel drawn with blending off is no longer what the frame on show left there.
    frames.surfaceTouched();
    std::copy(colour, colour + 16, colorPoint);
    std::copy(corners, corners + 12, vertexPoint);
    drawCallCount = calls;
}

void GraphicsGL::initShaderColor() {
    shaderColor = new GLShaderColor("base/shaders/Color_mac.glsl");
    shaderColor->linkUniformPMW("u_PMW");
    shaderColor->linkAttribPosition("a_Position");
    shaderColor->linkAttribColor("a_Color");
}

void GraphicsGL::initShaderTexture() {
    shaderTexture = new GLShaderTexture("base/shaders/Texture_mac.glsl");
    shaderTexture->linkUniformPMW("u_PMW");
    shaderTexture->linkAttribPosition("a_Position");
    shaderTexture->linkAttribCoord("a_Coord");
    shaderTexture->linkAttribColor("a_Color");
}

void GraphicsGL::initMatrix(int w, int h) {
    // Pending quads are still to go through the camera they were drawn under.
    flush();
    texturesChanging();
    const float hw = static_cast<float>(w >> 1);
    const float hh = static_cast<float>(h >> 1);
    projectionMatrix.populateOrthoFromFrustum(-hw, hw, -hh, hh, 0.1f, 1000.0f);
    modelViewMatrix.populateToLookAt({hw, hh, 0.0f}, {hw, hh, 500.0f}, {0.0f, 1.0f, 0.0f});
    worldMatrix.populateZero();
    worldMatrix.populateIdentity();
    PMWMatrix.populateZero();
    PMWMatrix.populateIdentity();
    cameraMatrix.populateZero();
    cameraMatrix.populateIdentity();
    Kazmath::kmMat4Multiply(cameraMatrix.mat, cameraMatrix.mat, projectionMatrix.mat);
    Kazmath::kmMat4Multiply(cameraMatrix.mat, cameraMatrix.mat, modelViewMatrix.mat);
}

void GraphicsGL::setFont(FontGL* font) {
    curFont = font;
}

void GraphicsGL::setColor(int r, int g, int b, int a) {
    updataColorPoint(r / 255.0f, g / 255.0f, b / 255.0f, a / 255.0f);
}

void GraphicsGL::updataColorPoint(float r, float g, float b, float a) {
    for (int corner = 0; corner < 4; ++corner) {
        float* colour = colorPoint + corner * 4;
        colour[0] = r;
        colour[1] = g;
        colour[2] = b;
        colour[3] = a;
    }
}

void GraphicsGL::updataCoordPoint(int flip) {
    if (flip < 0 || flip > 3) {
        return;
    }
    for (int i = 0; i < 8; ++i) {
        coordPoint[i] = kFlipCoords[flip][i];
    }
}

void GraphicsGL::updataVertexPoint(float x, float y, float w, float h) {
    const float corners[12] = {x, y, 0, x + w, y, 0, x + w, y + h, 0, x, y + h, 0};
    for (int i = 0; i < 12; ++i) {
        vertexPoint[i] = corners[i];
    }
}

void GraphicsGL::updataVertexPoint(float x, float y, float w, float h, int anchor) {
    const float halfW = w / 2;
    const float halfH = h / 2;
    switch (anchor) {
        case BOTTOM_LEFT:
            return updataVertexPoint(x, y, w, h);
        case BOTTOM_RIGHT:
            return updataVertexPoint(x - w, y, w, h);
        case TOP_RIGHT:
            return updataVertexPoint(x - w, y - h, w, h);
        case TOP_LEFT:
            return updataVertexPoint(x, y - h, w, h);
        case BOTTOM_CENTER:
            return updataVertexPoint(x - halfW, y, w, h);
        case CENTER:
            return updataVertexPoint(x - halfW, y - halfH, w, h);
        case TOP_CENTER:
            return updataVertexPoint(x - halfW, y - h, w, h);
        case LEFT_CENTER:
            return updataVertexPoint(x, y - halfH, w, h);
        case RIGHT_CENTER:
            return updataVertexPoint(x - w, y - halfH, w, h);
        default:
            // An unknown anchor keeps the previous quad.
            return;
    }
}

void GraphicsGL::updataBlendFunc(int mode) {
    QuadBatch::setBlend(mode);
}

void GraphicsGL::IdentityWorld() {
    worldMatrix.populateZero();
    worldMatrix.populateIdentity();
}

void GraphicsGL::updataTranslateMatrix(float x, float y, float z) {
    GLMatrix m;
    m.populateFromTranslation({x, y, z});
    multiplyWorld(m);
}

void GraphicsGL::updataRotateMatrix(float rx, float ry, float rz) {
    GLMatrix m;
    m.populateFromRotation({rx, ry, rz});
    multiplyWorld(m);
}

void GraphicsGL::updataScaledMatrix(float sx, float sy, float sz) {
    GLMatrix m;
    m.populateFromScale({sx, sy, sz});
    multiplyWorld(m);
}

void GraphicsGL::updataWorldMatrix(float x, float y, float, float, const gltfcb& p) {
    // The usual draw has neither rotation nor scale; its four products would only multiply by the identity.
    const bool plain =
        p.rotateX == 0 && p.rotateY == 0 && p.rotateZ == 0 && p.scaleX == 1 && p.scaleY == 1 && p.scaleZ == 1;
    if (plain) {
        return;
    }
    updataTranslateMatrix(x, y, 0);
    updataRotateMatrix(p.rotateX, p.rotateY, p.rotateZ);
    updataScaledMatrix(p.scaleX, p.scaleY, p.scaleZ);
    updataTranslateMatrix(-x, -y, 0);
}

void GraphicsGL::updataWorldMatrix(const GLMatrix& m) {
    multiplyWorld(m);
}

void GraphicsGL::updataPMWMatrix() {
    Kazmath::kmMat4Multiply(PMWMatrix.mat, cameraMatrix.mat, worldMatrix.mat);
}

bool GraphicsGL::blitsPictures() {
    return frames.blitsPictures(RendererState::tuning.blitPictures);
}

void GraphicsGL::setTuning(const Tuning& value) {
    flush();
    if (value.blitPictures != RendererState::tuning.blitPictures) {
        // Kept pictures lie the way up their copy onto the surface needs.
        texturesChanging();
        frames.dropPictures();
    }
    RendererState::tuning = value;
}

void GraphicsGL::drawTexturedQuad(unsigned int texture, int blend, const float* coords, bool opaque,
                                  const TextureGL* image) {
    // The corners go through the world matrix here and the camera in the shader; code that draws with
    // the product itself (the colour program) makes it with updataPMWMatrix() first.
    const float* m = worldMatrix.mat;
    BatchVertex corners[4] = {};
    bool opaqueColour = true;
    for (int c = 0; c < 4; ++c) {
        const float x = vertexPoint[c * 3];
        const float y = vertexPoint[c * 3 + 1];
        const float z = vertexPoint[c * 3 + 2];
        const float* colour = colorPoint + c * 4;
        corners[c] = {m[0] * x + m[4] * y + m[8] * z + m[12],
                      m[1] * x + m[5] * y + m[9] * z + m[13],
                      m[2] * x + m[6] * y + m[10] * z + m[14],
                      m[3] * x + m[7] * y + m[11] * z + m[15],
                      coords[c * 2],
                      coords[c * 2 + 1],
                      colour[0],
                      colour[1],
                      colour[2],
                      colour[3]};
        opaqueColour = opaqueColour && colour[3] == 1.0f;
    }
    const Box box = graphics::boxOf(corners);
    // Large opaque pictures (backgrounds) are worth a call of their own without blending; small ones ride
    // along with the rest.
    constexpr float kSolidArea = 640.0f * 240.0f;
    const bool solid = RendererState::tuning.solidPictures && opaque && opaqueColour &&
                       blend == BLEND_ALPHA && (box.right - box.left) * (box.top - box.bottom) >= kSolidArea;
    // One texel on one pixel: no turn or scale, whole design units, a design the size of the surface.
    const float w = vertexPoint[3] - vertexPoint[0];
    const float h = vertexPoint[7] - vertexPoint[1];
    // A mirror (scale -1) still puts each texel's centre on a pixel's centre.
    const bool texelExact = std::fabs(m[0]) == 1 && m[1] == 0 && m[4] == 0 && std::fabs(m[5]) == 1 &&
                            m[3] == 0 && m[7] == 0 && m[15] == 1 && box.left == std::floor(box.left) &&
                            box.bottom == std::floor(box.bottom) && box.right - box.left == w &&
                            box.top - box.bottom == h && viewMatchesDesign();

    if (pending.takeGlow(corners, box, texelExact, texture, blend, RendererState::tuning.deferGlow)) {
        return;
    }
    if (pending.mustFlushFor(texture, blend, solid, box)) {
        flush();
    }
    // Only a kept frame leaves quads out; one drawn as it goes has no use for covers.
    const bool kept = RendererState::tuning.dropHidden && frames.keeping();
    // Only ordinary blending with an opaque colour makes each pixel under an opaque texel that texel.
    const bool covers = kept && image != nullptr && blend == BLEND_ALPHA && opaqueColour;
    pending.add(corners, texture, blend, solid, box, texelExact,
                covers ? HiddenQuads::coverOf(*image, vertexPoint, coordPoint, m) : graphics::kNoBox);
    if (pending.full()) {
        flush();
    }
}

bool GraphicsGL::viewMatchesDesign() {
    ViewCheck& check = viewCheck;
    if (check.designW != screenW || check.designH != screenH) {
        int w = 0;
        int h = 0;
        getView(w, h);
        check.designW = screenW;
        check.designH = screenH;
        check.matches = w == screenW && h == screenH;
    }
    return check.matches;
}

DrawTarget GraphicsGL::target() {
    return DrawTarget{shaderTexture, cameraMatrix.mat, screenW, screenH};
}

void GraphicsGL::drawBatch(const std::vector<BatchVertex>& vertices, const int blend, const bool solid,
                           const bool nearest) {
    drawCallCount +=
        QuadBatch::drawRuns(target(), vertices, {Run{0, vertices.size() / 4, nearest}}, blend, solid);
}

void GraphicsGL::flush() {
    if (pending.empty()) {
        return;
    }
    if (RendererState::contextLost) {
        pending.clear();
        return;
    }
    const QuadBatch::Ready ready = pending.ready(RendererState::tuning.texelFilter);
    const std::vector<BatchVertex>& glow = pending.glow();
    if (frames.keeping()) {
        // Counted as drawn: the frame's calls are the same whether or not it reaches the GL.
        drawCallCount += static_cast<long>(ready.runs.size()) + (glow.empty() ? 0 : 1);
        frames.keep(DrawCall{pending.texture(), pending.blend(), pending.solid(), ready.runs, ready.vertices,
                             glow, ready.glowNearest, ready.covers});
    } else {
        // Drawn as it goes: the surface no longer holds just the frame on show.
        frames.surfaceTouched();
        shaderTexture->use();
        shaderTexture->PMWUniformMatrix(cameraMatrix.mat);
        glBindTexture(GL_TEXTURE_2D, pending.texture());
        drawCallCount +=
            QuadBatch::drawRuns(target(), ready.vertices, ready.runs, pending.blend(), pending.solid());
        if (!glow.empty()) {
            drawBatch(glow, BLEND_ADD, false, ready.glowNearest);
        }
    }
    pending.clear();
}

void GraphicsGL::beginFrame(const bool mayReuse, const bool keepsPixels) {
    frames.begin(mayReuse, keepsPixels);
}

void GraphicsGL::clearFrame() {
    if (RendererState::contextLost) {
        return;
    }
    if (pending.empty() && frames.keepClear()) {
        return;
    }
    // A clear after drawing wipes what came before it: the frame is drawn as it goes from here.
    flush();
    drawKept();
    clearToBlack();
    frames.surfaceTouched();
}

void GraphicsGL::drawKept() {
    if (RendererState::contextLost) {
        frames.dropKept();
    } else {
        frames.drawKept(target());
    }
}

bool GraphicsGL::endFrame() {
    flush();
    if (RendererState::contextLost) {
        frames.endLost();
        return false;
    }
    long droppedCalls = 0;
    const bool drawn = frames.end(target(), RendererState::tuning, &viewMatchesDesign, droppedCalls);
    drawCallCount -= droppedCalls;
    return drawn;
}

long GraphicsGL::getLastRedrawArea() {
    return frames.lastRedrawArea();
}

long GraphicsGL::getHiddenQuadCount() {
    return frames.hiddenQuadCount();
}

void GraphicsGL::loseContext() {
    if (RendererState::contextLost) {
        return;
    }
    RendererState::contextLost = true;
    // Nothing kept names a GL object any more: no quad, frame, picture or program is drawn or deleted.
    pending.clear();
    frames.forgetContext();
    for (GLShader* const shader :
         {static_cast<GLShader*>(shaderColor), static_cast<GLShader*>(shaderTexture)}) {
        if (shader != nullptr) {
            shader->forgetProgram();
        }
    }
    TextureAtlas::forgetContext();
    TextureGL::forgetAll();
    FontGL::forgetGlyphs();
}

void GraphicsGL::restoreContext() {
    if (!RendererState::contextLost) {
        return;
    }
    RendererState::contextLost = false;
    TextureAtlas::remakePages();
    TextureGL::remakeAll();
    FontGL::remakeGlyphs();
    // A renderer that was never set up waits for its launch to do it.
    if (programsWanted) {
        init(screenW, screenH);
        prepare();
    }
    texturesChanging();
}

void GraphicsGL::texturesChanging() {
    drawKept();
    frames.texturesChanged();
}

void GraphicsGL::drawTexture(TextureGL* t, int x, int y, int anchor) {
    drawTexture(t, x, y, gltfcb(), anchor);
}

void GraphicsGL::drawTexture(TextureGL* t, int x, int y, const gltfcb& p, int anchor) {
    if (!t) {
        return;
    }
    const float w = static_cast<float>(t->getWidth());
    const float h = static_cast<float>(t->getHeight());
    const float fx = static_cast<float>(x);
    const float fy = static_cast<float>(y);
    updataVertexPoint(fx, fy, w, h, anchor);
    updataCoordPoint(p.flip);
    updataColorPoint(p.red, p.green, p.blue, p.alpha);
    IdentityWorld();
    updataWorldMatrix(fx, fy, w, h, p);
    float inPage[8] = {};
    drawTexturedQuad(t->getTexture(), p.blend, sampledCoords(t->getSlot(), inPage), t->isOpaque(), t);
}

void GraphicsGL::drawTexture(TextureGL* t, float x, float y, const glmfcb& p) {
    if (!t) {
        return;
    }
    const float w = static_cast<float>(t->getWidth());
    const float h = static_cast<float>(t->getHeight());
    updataVertexPoint(x, y - h, w, h);
    updataCoordPoint(p.flip);
    updataColorPoint(p.red, p.green, p.blue, p.alpha);
    IdentityWorld();
    updataWorldMatrix(p.matrix);
    float inPage[8] = {};
    drawTexturedQuad(t->getTexture(), p.blend, sampledCoords(t->getSlot(), inPage), t->isOpaque(), t);
}

void GraphicsGL::drawTextureChar(TextureChar* c, int x, int y) {
    updataVertexPoint(static_cast<float>(x), static_cast<float>(y), static_cast<float>(c->getWidth()),
                      static_cast<float>(c->getHeight()));
    updataCoordPoint(FLIP_NONE);
    IdentityWorld();
    float inPage[8] = {};
    drawTexturedQuad(c->getTexture(), BLEND_ALPHA, sampledCoords(c->getSlot(), inPage), false, nullptr);
}

void GraphicsGL::fillRect(int x, int y, int w, int h) {
    updataVertexPoint(static_cast<float>(x), static_cast<float>(y), static_cast<float>(w),
                      static_cast<float>(h));
    IdentityWorld();
    // As a quad of the white texel of the page in use, the rectangle joins the batch around it; the colour
    // program is only for a context without pages.
    unsigned int page = 0;
    float u = 0.0f;
    float v = 0.0f;
    if (RendererState::tuning.sharedPages && TextureAtlas::whiteTexel(pending.texture(), page, u, v)) {
        const float white[8] = {u, v, u, v, u, v, u, v};
        drawTexturedQuad(page, BLEND_ALPHA, white, true, nullptr);
        return;
    }
    flush();
    // Outside the batches: what was kept goes first, and this frame is drawn.
    drawKept();
    frames.surfaceTouched();
    if (RendererState::contextLost) {
        return;
    }
    updataPMWMatrix();
    shaderColor->use();
    shaderColor->PMWUniformMatrix(PMWMatrix.mat);
    shaderColor->positionVertexAttrib(3, 12, vertexPoint);
    shaderColor->colorVertexAttrib(4, 16, colorPoint);
    updataBlendFunc(BLEND_ALPHA);
    glDrawArrays(GL_TRIANGLE_FAN, 0, 4);
    ++drawCallCount;
}

void GraphicsGL::drawString(const std::string& s, int x, int y, int anchor) {
    if (!curFont) {
        return;
    }
    const WString text(s);
    std::vector<TextureChar*> glyphs;
    glyphs.reserve(static_cast<size_t>(text.size()));
    int total = 0;
    int lineH = 0;
    for (int i = 0; i < text.size(); ++i) {
        TextureChar* glyph = curFont->getTextureChar(text.charAt(i));
        glyphs.push_back(glyph);
        total += glyph->getCharW();
        lineH = glyph->getCharH();
    }
    int penX = 0;
    int bottom = 0;
    switch (anchor) {
        case BOTTOM_LEFT:
            penX = x;
            bottom = y;
            break;
        case BOTTOM_RIGHT:
            penX = x - total;
            bottom = y;
            break;
        case BOTTOM_CENTER:
            penX = x - (total >> 1);
            bottom = y;
            break;
        case CENTER:
            penX = x - (total >> 1);
            bottom = y - (lineH >> 1);
            break;
        case LEFT_CENTER:
            penX = x;
            bottom = y - (lineH >> 1);
            break;
        case RIGHT_CENTER:
            penX = x - total;
            bottom = y - (lineH >> 1);
            break;
        default:
            // No caller uses the other anchors; their text starts at the screen's origin.
            break;
    }
    for (TextureChar* glyph : glyphs) {
        drawTextureChar(glyph, penX, bottom);
        penX += glyph->getCharW();
    }
}
