/*
 * Sizes the shared view from the window's measured pixels, not its points, and shows each frame by
 * swapping SDL's buffers.
 */
#include "engine/sdl/SdlGLView.h"

#include <SDL.h>

#include "engine/sdl/WindowExtent.h"

namespace engine {

SdlGLView::SdlGLView(SDL_Window* window) : window_(window) {
    const WindowExtent extent = measureWindow(window_);
    setFrameSize(static_cast<float>(extent.pixelWidth), static_cast<float>(extent.pixelHeight));
}

void SdlGLView::swapBuffers() {
    SDL_GL_SwapWindow(window_);
}

}  // namespace engine
