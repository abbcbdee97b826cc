#include "host/PausedFrame.h"

#include <GLES2/gl2.h>

#include <algorithm>
#include <vector>

#include "graphics/FontGL.h"
#include "graphics/GLShader.h"
#include "graphics/GraphicsGL.h"
#include "graphics/TextureChar.h"
#include "graphics/WString.h"

namespace {

// The word is the font's own glyphs, drawn this many times their size: it must read from across a room.
constexpr int kWordScale = 3;

// One quad of a texture in design units, straight to the GL with the renderer's texture program: the
// renderer's batches would take only its own images. `uv` are the corners' coordinates in the renderer's
// corner order (left bottom, right bottom, right top, left top).
void drawQuad(const unsigned int texture, const float x, const float y, const float w, const float h,
              const float (&uv)[8], const float shade, const bool blend) {
    const float corners[12] = {x, y, 0.0f, x + w, y, 0.0f, x + w, y + h, 0.0f, x, y + h, 0.0f};
    float colours[16];
    for (int corner = 0; corner < 4; ++corner) {
        std::fill(colours + corner * 4, colours + corner * 4 + 3, shade);
        colours[corner * 4 + 3] = 1.0f;
    }
    GraphicsGL::IdentityWorld();
    GraphicsGL::updataPMWMatrix();
    GLShaderTexture* const shader = GraphicsGL::shaderTexture;
    shader->use();
    shader->PMWUniformMatrix(GraphicsGL::PMWMatrix.mat);
    shader->positionVertexAttrib(3, 12, corners);
    shader->coordVertexAttrib(2, 8, uv);
    shader->colorVertexAttrib(4, 16, colours);
    if (blend) {
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    } else {
        glDisable(GL_BLEND);
    }
    glBindTexture(GL_TEXTURE_2D, texture);
    glDrawArrays(GL_TRIANGLE_FAN, 0, 4);
    glBindTexture(GL_TEXTURE_2D, 0);
    glDisable(GL_BLEND);
}

// The word centred on (cx, cy), its glyphs scaled up from the font's own.
void drawWord(const char* word, const int cx, const int cy) {
    FontGL* const font = GraphicsGL::getFont();
    if (font == nullptr) {
        return;
    }
    const WString text(word);
    std::vector<TextureChar*> glyphs;
    int width = 0;
    int lineHeight = 0;
    for (int i = 0; i < text.size(); ++i) {
        TextureChar* const glyph = font->getTextureChar(text.charAt(i));
        glyphs.push_back(glyph);
        width += glyph->getCharW() * kWordScale;
        lineHeight = glyph->getCharH() * kWordScale;
    }
    auto penX = static_cast<float>(cx - width / 2);
    const auto bottom = static_cast<float>(cy - lineHeight / 2);
    for (TextureChar* const glyph : glyphs) {
        const AtlasSlot& slot = glyph->getSlot();
        // The glyph's first row is its top one.
        const float uv[8] = {slot.u0, slot.v1, slot.u1, slot.v1, slot.u1, slot.v0, slot.u0, slot.v0};
        const auto side = static_cast<float>(glyph->getWidth() * kWordScale);
        drawQuad(glyph->getTexture(), penX, bottom, side, side, uv, 1.0f, true);
        penX += static_cast<float>(glyph->getCharW() * kWordScale);
    }
}

}  // namespace

void PausedFrame::keep() {
    GLint viewport[4] = {};
    glGetIntegerv(GL_VIEWPORT, viewport);
    if (viewport[2] <= 0 || viewport[3] <= 0) {
        return;
    }
    if (texture_ == 0) {
        glGenTextures(1, &texture_);
    }
    glBindTexture(GL_TEXTURE_2D, texture_);
    if (viewport[2] != width_ || viewport[3] != height_) {
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        // RGB: the copy is opaque whatever alpha the surface holds.
        glCopyTexImage2D(GL_TEXTURE_2D, 0, GL_RGB, viewport[0], viewport[1], viewport[2], viewport[3], 0);
        width_ = viewport[2];
        height_ = viewport[3];
    } else {
        glCopyTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, viewport[0], viewport[1], viewport[2], viewport[3]);
    }
    glBindTexture(GL_TEXTURE_2D, 0);
    kept_ = true;
}

void PausedFrame::draw() {
    if (GraphicsGL::shaderTexture == nullptr) {
        return;
    }
    // A window's back buffer holds nothing worth showing: the bars beside the picture are black again.
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    float colour[16];
    std::copy(GraphicsGL::colorPoint, GraphicsGL::colorPoint + 16, colour);
    const int w = GraphicsGL::screenW;
    const int h = GraphicsGL::screenH;
    if (kept_) {
        // The copy covers the whole design; its first row is the surface's bottom one, as the design's is.
        const float uv[8] = {0.0f, 0.0f, 1.0f, 0.0f, 1.0f, 1.0f, 0.0f, 1.0f};
        drawQuad(texture_, 0.0f, 0.0f, static_cast<float>(w), static_cast<float>(h), uv,
                 static_cast<float>(DIM) / 256.0f, false);
    } else {
        GraphicsGL::setColor(0, 0, 0, 255);
        GraphicsGL::fillRect(0, 0, w, h);
    }
    // A dark band behind the word keeps it readable on the lightest picture.
    const int middle = h / 2;
    const int band = h / 12;
    GraphicsGL::setColor(0, 0, 0, 200);
    GraphicsGL::fillRect(0, middle - band, w, 2 * band);
    // The word's quads go straight to the GL: the band batched under them must be there first.
    GraphicsGL::flush();
    drawWord(WORD, w / 2, middle);
    std::copy(colour, colour + 16, GraphicsGL::colorPoint);
}

void PausedFrame::release() {
    if (texture_ != 0) {
        glDeleteTextures(1, &texture_);
    }
    texture_ = 0;
    width_ = 0;
    height_ = 0;
    kept_ = false;
}
