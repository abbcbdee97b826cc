#include "main/PausedFrame.h"

#include <GLES2/gl2.h>

#include <algorithm>

#include "graphics/GLShader.h"
#include "graphics/GraphicsGL.h"

void PausedFrame::keep() {
    // What the game batched must be in the surface before it is copied.
    GraphicsGL::flush();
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
    GraphicsGL::flush();
    const auto w = static_cast<float>(GraphicsGL::screenW);
    const auto h = static_cast<float>(GraphicsGL::screenH);
    float colour[16];
    std::copy(GraphicsGL::colorPoint, GraphicsGL::colorPoint + 16, colour);
    if (kept_ && GraphicsGL::shaderTexture != nullptr) {
        // The copy covers the whole design; its first row is the surface's bottom one, as the design's is.
        const float corners[12] = {0.0f, 0.0f, 0.0f, w, 0.0f, 0.0f, w, h, 0.0f, 0.0f, h, 0.0f};
        const float coords[8] = {0.0f, 0.0f, 1.0f, 0.0f, 1.0f, 1.0f, 0.0f, 1.0f};
        const float dim = static_cast<float>(DIM) / 256.0f;
        float dimmed[16];
        for (int corner = 0; corner < 4; ++corner) {
            std::fill(dimmed + corner * 4, dimmed + corner * 4 + 3, dim);
            dimmed[corner * 4 + 3] = 1.0f;
        }
        GraphicsGL::IdentityWorld();
        GraphicsGL::updataPMWMatrix();
        GLShaderTexture* const shader = GraphicsGL::shaderTexture;
        shader->use();
        shader->PMWUniformMatrix(GraphicsGL::PMWMatrix.mat);
        shader->positionVertexAttrib(3, 12, corners);
        shader->coordVertexAttrib(2, 8, coords);
        shader->colorVertexAttrib(4, 16, dimmed);
        glDisable(GL_BLEND);
        glBindTexture(GL_TEXTURE_2D, texture_);
        glDrawArrays(GL_TRIANGLE_FAN, 0, 4);
        glBindTexture(GL_TEXTURE_2D, 0);
    } else {
        GraphicsGL::setColor(0, 0, 0, 255);
        GraphicsGL::fillRect(0, 0, GraphicsGL::screenW, GraphicsGL::screenH);
    }
    // A band behind the word keeps it readable on the lightest picture.
    const int middle = GraphicsGL::screenH / 2;
    GraphicsGL::setColor(0, 0, 0, 150);
    GraphicsGL::fillRect(0, middle - 40, GraphicsGL::screenW, 80);
    GraphicsGL::setColor(255, 255, 255, 255);
    GraphicsGL::drawString(WORD, GraphicsGL::screenW / 2, middle, GraphicsGL::CENTER);
    GraphicsGL::flush();
    std::copy(colour, colour + 16, GraphicsGL::colorPoint);
    // The surface no longer shows the game's last frame: the next one is drawn whatever it holds.
    GraphicsGL::texturesChanging();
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
