/*
 * Fills an extent from the X server's answer when the window runs under X11, and from SDL's own
 * two size calls otherwise. A failed query or an empty size on the X11 path falls through to SDL's
 * figures.
 */
#include "engine/sdl/WindowExtent.h"

#include <SDL.h>
#include <SDL_syswm.h>

namespace engine {

namespace {

WindowExtent sdlsOwn(SDL_Window* window) {
    WindowExtent extent;
    SDL_GetWindowSize(window, &extent.width, &extent.height);
    SDL_GL_GetDrawableSize(window, &extent.pixelWidth, &extent.pixelHeight);
    return extent;
}

}  // namespace

WindowExtent measureWindow(SDL_Window* window) {
#if defined(SDL_VIDEO_DRIVER_X11)
    SDL_SysWMinfo info;
    // SDL reads this version to know the structure's layout, so it must be set before the call.
    SDL_VERSION(&info.version);
    // The macro only says X11 support was built in; the running driver may be another.
    if (SDL_GetWindowWMInfo(window, &info) == SDL_TRUE && info.subsystem == SDL_SYSWM_X11) {
        Window root = 0;
        int x = 0;
        int y = 0;
        unsigned int width = 0;
        unsigned int height = 0;
        unsigned int border = 0;
        unsigned int depth = 0;
        if (XGetGeometry(info.info.x11.display, info.info.x11.window, &root, &x, &y, &width, &height, &border,
                         &depth) != 0 &&
            width > 0 && height > 0) {
            // X11 knows no scale of its own: a window's point is a pixel of its drawable.
            const int w = static_cast<int>(width);
            const int h = static_cast<int>(height);
            return WindowExtent{w, h, w, h};
        }
    }
#endif
    return sdlsOwn(window);
}

}  // namespace engine
