// The game's immediate-mode renderer on OpenGL ES 2.0: every image, glyph and filled rectangle is one quad
// drawn here, in design units with the origin at the bottom-left. All state is static; the host layer's
// frame draws through it from the GL thread only. Textured quads are batched (QuadBatch): call flush()
// before reading or presenting the framebuffer, or before touching GL state directly. Between beginFrame
// and endFrame the batches go to the frame-reuse room (FrameReuse, kept in KeptFrames).
#pragma once

#include <string>
#include <vector>

#include "graphics/DrawCall.h"
#include "graphics/GLMatrix.h"
#include "graphics/RendererState.h"
#include "graphics/RendererTuning.h"

class FontGL;
class GLShaderColor;
class GLShaderTexture;
class TextureChar;
class TextureGL;

// Draw parameters by value, sixteen 4-byte words. The defaults are the usual value: opaque white, no
// rotation, unit scale, upright, ordinary transparency.
struct gltfcb {
    float red = 1.0f;
    float green = 1.0f;
    float blue = 1.0f;
    float alpha = 1.0f;
    int unused[4] = {};
    float rotateX = 0.0f;  // degrees
    float rotateY = 0.0f;
    float rotateZ = 0.0f;
    float scaleX = 1.0f;
    float scaleY = 1.0f;
    float scaleZ = 1.0f;
    int flip = 0;
    int blend = 0;
};

// Draw parameters that carry a ready world matrix; built by the sprite runtime.
struct glmfcb {
    float red = 1.0f;
    float green = 1.0f;
    float blue = 1.0f;
    float alpha = 1.0f;
    int unused[4] = {};
    GLMatrix matrix;
    int flip = 0;
    int blend = 0;
};

class GraphicsGL {
public:
    // The renderer's shortcuts: see RendererTuning.
    using Tuning = RendererTuning;
    // Takes effect for the draws that follow; sharedPages only for images loaded after it.
    static void setTuning(const Tuning& value);
    static const Tuning& getTuning() { return RendererState::tuning; }

    // Anchors: which point of an image lies on the reference point of a draw.
    enum Anchor {
        BOTTOM_LEFT = 0,
        BOTTOM_RIGHT = 1,
        TOP_RIGHT = 2,
        TOP_LEFT = 3,
        BOTTOM_CENTER = 4,
        CENTER = 5,
        TOP_CENTER = 6,
        LEFT_CENTER = 7,
        RIGHT_CENTER = 8,
    };
    enum Flip { FLIP_NONE = 0, FLIP_X = 1, FLIP_Y = 2, FLIP_XY = 3 };
    enum Blend { BLEND_ALPHA = graphics::kBlendAlpha, BLEND_ADD = graphics::kBlendAdd };

    static void getView(int& w, int& h);
    // Loads both shader programs and sets up the camera. A shader that does not compile or link ends the
    // process with status 1, its info log on standard output.
    static void init(int screenW, int screenH);
    // Deletes the two programs; init makes them again. For the end of the game and a re-created surface.
    static void release();
    static void initShaderColor();
    static void initShaderTexture();
    static void initMatrix(int w, int h);
    // At launch, before the first frame: makes the first atlas page and draws one pixel in each
    // combination of states the renderer uses (blend modes, blending off, nearest filtering, the colour
    // program), so that a software GL builds its code for them now and not inside a frame. What it draws
    // is under the first frame's clear; the draw call count is left as it was.
    static void prepare();
    static void setFont(FontGL* font);
    static FontGL* getFont() { return curFont; }

    // A browser may take the GL context away (a phone short of memory, a GPU reset) and give a blank one
    // back later. From loseContext() on the renderer issues no GL call and forgets every GL name it held,
    // its textures', glyphs' and atlas pages' included, while the game goes on drawing into nothing.
    // restoreContext(), in the context now current, makes the programs, the atlas pages with every image
    // and glyph in its old place, the textures of their own and the camera again, from the resource files
    // and the fonts, and the kept pictures start anew: the next frame is the one the game would have
    // shown. Images loaded in between get their texels then.
    static void loseContext();
    static void restoreContext();
    static bool isContextLost() { return RendererState::contextLost; }

    static void setColor(int r, int g, int b, int a);
    static void updataColorPoint(float r, float g, float b, float a);
    static void updataCoordPoint(int flip);
    static void updataVertexPoint(float x, float y, float w, float h);
    static void updataVertexPoint(float x, float y, float w, float h, int anchor);
    static void updataBlendFunc(int mode);
    static void IdentityWorld();
    static void updataTranslateMatrix(float x, float y, float z);
    static void updataRotateMatrix(float rx, float ry, float rz);
    static void updataScaledMatrix(float sx, float sy, float sz);
    // Rotation and scale of p about the reference point (x, y); w and h are not used.
    static void updataWorldMatrix(float x, float y, float w, float h, const gltfcb& p);
    static void updataWorldMatrix(const GLMatrix& m);
    static void updataPMWMatrix();

    static void drawTexture(TextureGL* t, int x, int y, int anchor);
    static void drawTexture(TextureGL* t, int x, int y, const gltfcb& p, int anchor);
    // (x, y) is the image's top-left corner, before p's matrix.
    static void drawTexture(TextureGL* t, float x, float y, const glmfcb& p);
    static void fillRect(int x, int y, int w, int h);
    static void drawTextureChar(TextureChar* c, int x, int y);
    static void drawString(const std::string& s, int x, int y, int anchor);
    // Draws the textured quads gathered so far. Cheap when nothing is pending.
    static void flush();

    // A frame that draws exactly what the frame on show drew need not be drawn again. Between beginFrame
    // and endFrame the batches are kept, not drawn (when `mayReuse`: the caller can keep showing the last
    // frame). endFrame draws them and says true, or says false, drawing nothing, when they equal those of
    // the last frame shown and no texture or camera changed since. Anything else that reaches the GL in
    // between draws what was kept first, and the frame is drawn as usual.
    //
    // With `keepsPixels` (the surface holds every pixel of the frame on show, as an offscreen one does) a
    // frame that differs is drawn with a scissor around the quads it does not share with that frame: every
    // pixel outside is covered by the same quads in the same order in both, so it already is what a whole
    // redraw would give. Such a frame must take its clear through clearFrame().
    static void beginFrame(bool mayReuse, bool keepsPixels = false);
    static bool endFrame();
    // The clear to black that starts a frame (the director's clear function): kept with the batches while
    // keeping, at once otherwise.
    static void clearFrame();
    // Pixels of the surface the last frame drew again (all of them when drawn whole); for the frame log.
    static long getLastRedrawArea();
    // Called before the camera changes, or after the surface got pixels from outside the renderer (a paused
    // frame's picture): what is kept is drawn at once, and the frame on show no longer counts as what the
    // next frame would draw. The texture classes reach it through TextureChanges.
    static void texturesChanging();
    // GL draw calls issued since start; lets tests see that quads really share calls.
    static long getDrawCallCount() { return drawCallCount; }
    // Quads left out of kept frames since start for lying wholly under a later quad's opaque texels.
    static long getHiddenQuadCount();
    // Whether kept pictures made from here on reach the surface by a blit (blitPictures, in a context that
    // has one).
    static bool blitsPictures();

    static GLShaderColor* shaderColor;
    static GLShaderTexture* shaderTexture;
    static GLMatrix projectionMatrix;
    static GLMatrix modelViewMatrix;
    static GLMatrix worldMatrix;
    static GLMatrix PMWMatrix;
    // Corners in the order (left, bottom), (right, bottom), (right, top), (left, top).
    static float vertexPoint[12];
    static float coordPoint[8];
    // Also the current colour of text and filled rectangles.
    static float colorPoint[16];
    static FontGL* curFont;
    static int screenW;
    static int screenH;

private:
    // Steps shared by every textured draw once the quad and its parameters are set; `coords` are the
    // corners' texture coordinates as sampled; `opaque` says every texel sampled is opaque; `image`, for
    // a quad that draws a whole one, tells where its opaque texels are. The quad joins the pending batch.
    static void drawTexturedQuad(unsigned int texture, int blend, const float* coords, bool opaque,
                                 const TextureGL* image);
    static void drawBatch(const std::vector<BatchVertex>& vertices, int blend, bool solid, bool nearest);
    // Draws the batches kept since beginFrame and stops keeping them for the rest of the frame.
    static void drawKept();
    // Whether design units are surface pixels, read from the viewport once per design size.
    static bool viewMatchesDesign();
    // What the batch and the frame-reuse room draw with.
    static graphics::DrawTarget target();

    // The camera never changes after init, so projection x model-view is kept; multiplying the identity in
    // front of it, as the product is written, changes no bit.
    static GLMatrix cameraMatrix;
    static long drawCallCount;
    // The renderer hears of texture changes from the texture classes (TextureChanges).
    static const bool listening;
};
