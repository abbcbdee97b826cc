#include "engine/sdl/KeptSurface.h"

#include <GLES3/gl3.h>

#include <cstddef>

namespace engine {

namespace {

// The blit that shows the frame is OpenGL ES 3.0's; a context of 2.0 alone draws to the window's buffer.
bool hasBlit() {
    const auto* const version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    constexpr char kPrefix[] = "OpenGL ES ";
    if (version == nullptr) {
        return false;
    }
    for (size_t i = 0; kPrefix[i] != '\0'; ++i) {
        if (version[i] != kPrefix[i]) {
            return false;
        }
    }
    const char major = version[sizeof kPrefix - 1];
    return major >= '3' && major <= '9';
}

}  // namespace

KeptSurface::~KeptSurface() = default;

bool KeptSurface::resize(const int width, const int height) {
    if (valid() && width == width_ && height == height_) {
        return true;
    }
    release();
    if (width <= 0 || height <= 0 || !hasBlit()) {
        return false;
    }
    // A texture rather than a renderbuffer: ES 2.0 renderbuffers have no 8-bit RGBA format, and the
    // screenshots and the paused picture read it back as the offscreen surface's.
    glGenTextures(1, &texture_);
    glBindTexture(GL_TEXTURE_2D, texture_);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glBindTexture(GL_TEXTURE_2D, 0);
    glGenFramebuffers(1, &framebuffer_);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture_, 0);
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
        release();
        return false;
    }
    width_ = width;
    height_ = height;
    // The letterbox bars are never drawn by a frame that draws only what changed: they start black.
    GLint scissor = GL_FALSE;
    glGetIntegerv(GL_SCISSOR_TEST, &scissor);
    glDisable(GL_SCISSOR_TEST);
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    if (scissor == GL_TRUE) {
        glEnable(GL_SCISSOR_TEST);
    }
    return true;
}

void KeptSurface::present() const {
    if (!valid()) {
        return;
    }
    GLint scissor = GL_FALSE;
    glGetIntegerv(GL_SCISSOR_TEST, &scissor);
    // A blit is clipped by the scissor: the frame's damage box must not cut the copy down.
    glDisable(GL_SCISSOR_TEST);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer_);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    glBlitFramebuffer(0, 0, width_, height_, 0, 0, width_, height_, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
    if (scissor == GL_TRUE) {
        glEnable(GL_SCISSOR_TEST);
    }
}

void KeptSurface::release() {
    if (framebuffer_ != 0) {
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glDeleteFramebuffers(1, &framebuffer_);
        framebuffer_ = 0;
    }
    if (texture_ != 0) {
        glDeleteTextures(1, &texture_);
        texture_ = 0;
    }
    width_ = 0;
    height_ = 0;
}

}  // namespace engine
