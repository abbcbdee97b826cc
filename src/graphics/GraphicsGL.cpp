#include "graphics/GraphicsGL.h"

#include <GLES2/gl2.h>

#include <vector>

#include "graphics/FontGL.h"
#include "graphics/GLShader.h"
#include "graphics/Kazmath.h"
#include "graphics/TextureChar.h"
#include "graphics/TextureGL.h"
#include "graphics/WString.h"

GLShaderColor* GraphicsGL::shaderColor = nullptr;
GLShaderTexture* GraphicsGL::shaderTexture = nullptr;
GLMatrix GraphicsGL::projectionMatrix;
GLMatrix GraphicsGL::modelViewMatrix;
GLMatrix GraphicsGL::worldMatrix;
GLMatrix GraphicsGL::PMWMatrix;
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

// The camera never changes after init, so projection x model-view is kept; multiplying the identity in
// front of it, as the product is written, changes no bit.
GLMatrix& cameraMatrix() {
    static GLMatrix camera;
    return camera;
}

// coordPoint as sampled from an image that lies in a rectangle of its texture (an atlas page): 0..1 becomes
// the rectangle, so each flip mirrors inside the image. A texture of its own is sampled as it is.
const float* sampledCoords(const TextureGL& t) {
    static float inPage[8] = {};
    const float u0 = t.getU0();
    const float v0 = t.getV0();
    const float u1 = t.getU1();
    const float v1 = t.getV1();
    if (u0 == 0 && v0 == 0 && u1 == 1 && v1 == 1) {
        return GraphicsGL::coordPoint;
    }
    for (int corner = 0; corner < 4; ++corner) {
        inPage[corner * 2] = u0 + GraphicsGL::coordPoint[corner * 2] * (u1 - u0);
        inPage[corner * 2 + 1] = v0 + GraphicsGL::coordPoint[corner * 2 + 1] * (v1 - v0);
    }
    return inPage;
}

// Software GL pays a few microseconds for every draw call whatever its size, and a round draws about a
// thousand sprites from one atlas page. So consecutive textured quads with the same texture and blend mode
// are gathered here, their corners already through the world matrix, and drawn in one call with the
// camera alone as the shader's matrix. Painter's order holds inside a call, so the pixels do not change.
struct BatchVertex {
    float x, y, z, w;
    float u, v;
    float r, g, b, a;
};

constexpr size_t kBatchQuads = 2048;

struct Batch {
    // Six per quad: the triangles 0-1-2 and 0-2-3, the same split as the fan of the four corners.
    std::vector<BatchVertex> vertices;
    unsigned int texture = 0;
    int blend = 0;
};

Batch& batch() {
    static Batch pending;
    return pending;
}

void multiplyWorld(const GLMatrix& m) {
    Kazmath::kmMat4Multiply(GraphicsGL::worldMatrix.mat, GraphicsGL::worldMatrix.mat, m.mat);
}

}  // namespace

void GraphicsGL::getView(int& w, int& h) {
    GLint viewport[4] = {};
    glGetIntegerv(GL_VIEWPORT, viewport);
    w = viewport[2];
    h = viewport[3];
}

void GraphicsGL::init(int width, int height) {
    // Quads left from an earlier GL context name textures that no longer exist.
    batch().vertices.clear();
    initShaderColor();
    initShaderTexture();
    initMatrix(width, height);
    screenW = width;
    screenH = height;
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
    const float hw = static_cast<float>(w >> 1);
    const float hh = static_cast<float>(h >> 1);
    projectionMatrix.populateOrthoFromFrustum(-hw, hw, -hh, hh, 0.1f, 1000.0f);
    modelViewMatrix.populateToLookAt({hw, hh, 0.0f}, {hw, hh, 500.0f}, {0.0f, 1.0f, 0.0f});
    worldMatrix.populateZero();
    worldMatrix.populateIdentity();
    PMWMatrix.populateZero();
    PMWMatrix.populateIdentity();
    GLMatrix& camera = cameraMatrix();
    camera.populateZero();
    camera.populateIdentity();
    Kazmath::kmMat4Multiply(camera.mat, camera.mat, projectionMatrix.mat);
    Kazmath::kmMat4Multiply(camera.mat, camera.mat, modelViewMatrix.mat);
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
    glEnable(GL_BLEND);
    if (mode == BLEND_ALPHA) {
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    } else if (mode == BLEND_ADD) {
        glBlendFunc(GL_SRC_ALPHA, GL_ONE);
    }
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
    Kazmath::kmMat4Multiply(PMWMatrix.mat, cameraMatrix().mat, worldMatrix.mat);
}

void GraphicsGL::drawTexturedQuad(unsigned int texture, int blend, const float* coords) {
    Batch& pending = batch();
    if (!pending.vertices.empty() && (texture != pending.texture || blend != pending.blend)) {
        flush();
    }
    pending.texture = texture;
    pending.blend = blend;
    // Kept current for code that draws with the matrix of the last quad.
    updataPMWMatrix();
    const float* m = worldMatrix.mat;
    BatchVertex corners[4] = {};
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
    }
    if (pending.vertices.capacity() == 0) {
        pending.vertices.reserve(kBatchQuads * 6);
    }
    for (const int c : {0, 1, 2, 0, 2, 3}) {
        pending.vertices.push_back(corners[c]);
    }
    if (pending.vertices.size() >= kBatchQuads * 6) {
        flush();
    }
}

void GraphicsGL::flush() {
    Batch& pending = batch();
    if (pending.vertices.empty()) {
        return;
    }
    const BatchVertex* v = pending.vertices.data();
    const int stride = static_cast<int>(sizeof(BatchVertex));
    shaderTexture->use();
    shaderTexture->PMWUniformMatrix(cameraMatrix().mat);
    shaderTexture->positionVertexAttrib(4, stride, &v->x);
    shaderTexture->coordVertexAttrib(2, stride, &v->u);
    shaderTexture->colorVertexAttrib(4, stride, &v->r);
    glBindTexture(GL_TEXTURE_2D, pending.texture);
    updataBlendFunc(pending.blend);
    glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(pending.vertices.size()));
    ++drawCallCount;
    glDisable(GL_BLEND);
    pending.vertices.clear();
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
    drawTexturedQuad(t->getTexture(), p.blend, sampledCoords(*t));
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
    drawTexturedQuad(t->getTexture(), p.blend, sampledCoords(*t));
}

void GraphicsGL::drawTextureChar(TextureChar* c, int x, int y) {
    updataVertexPoint(static_cast<float>(x), static_cast<float>(y), static_cast<float>(c->getWidth()),
                      static_cast<float>(c->getHeight()));
    updataCoordPoint(FLIP_NONE);
    IdentityWorld();
    drawTexturedQuad(c->getTexture(), BLEND_ALPHA, coordPoint);
}

void GraphicsGL::fillRect(int x, int y, int w, int h) {
    flush();
    updataVertexPoint(static_cast<float>(x), static_cast<float>(y), static_cast<float>(w),
                      static_cast<float>(h));
    IdentityWorld();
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
