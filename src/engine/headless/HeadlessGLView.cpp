#include "engine/headless/HeadlessGLView.h"

#include <GLES2/gl2.h>

namespace engine {

HeadlessGLView::HeadlessGLView(EGLDisplay display, EGLSurface surface, int width, int height)
    : display_(display), surface_(surface) {
    setFrameSize(static_cast<float>(width), static_cast<float>(height));
}

void HeadlessGLView::swapBuffers() {
    // Nobody looks at an offscreen frame, but the queued commands must run before the next frame's
    // clear, so that a frame's cost lands in that frame and a later read-back sees finished pixels.
    glFlush();
    if (surface_ != EGL_NO_SURFACE) {
        eglSwapBuffers(display_, surface_);
    }
}

}  // namespace engine
