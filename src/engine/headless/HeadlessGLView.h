// The headless backend's GL view: an offscreen surface (a pbuffer, or a framebuffer object when the EGL
// platform refuses pbuffers). Made by HeadlessBackend; the game sees it only as engine::GLView.
#pragma once

#include <EGL/egl.h>

#include "engine/GLView.h"

namespace engine {

class HeadlessGLView : public GLView {
public:
    // `surface` is EGL_NO_SURFACE when the frames go to a framebuffer object.
    HeadlessGLView(EGLDisplay display, EGLSurface surface, int width, int height);

    void swapBuffers() override;

private:
    EGLDisplay display_ = EGL_NO_DISPLAY;
    EGLSurface surface_ = EGL_NO_SURFACE;
};

}  // namespace engine
