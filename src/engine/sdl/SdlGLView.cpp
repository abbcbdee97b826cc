/*
 * Sizes the frame from the window's drawable, in pixels rather than window points, and presents
 * frames by swapping buffers.
 */
#include "engine/sdl/SdlGLView.h"

#include <SDL.h>

namespace engine {

SdlGLView::SdlGLView(SDL_Window* window) : window_(window) {
    int width = 0;
    int height = 0;
    SDL_GL_GetDrawableSize(window_, &width, &height);
    setFrameSize(static_cast<float>(width), static_cast<float>(height));
}

void SdlGLView::swapBuffers() {
    SDL_GL_SwapWindow(window_);
}

}  // namespace engine
