// What an SDL window really measures on screen, for the backend and its input. SDL takes a size it asked
// for as granted: a full screen that no window manager gave, or a resize one refused, leaves SDL's sizes
// on what was asked while the window keeps its own, and a picture drawn for SDL's sizes misses the window.
#pragma once

struct SDL_Window;

namespace engine {

struct WindowExtent {
    int width = 0;  // in the window system's points, the unit of the mouse's positions
    int height = 0;
    int pixelWidth = 0;  // the drawable GL draws into
    int pixelHeight = 0;

    bool operator==(const WindowExtent& other) const {
        return width == other.width && height == other.height && pixelWidth == other.pixelWidth &&
               pixelHeight == other.pixelHeight;
    }
    bool operator!=(const WindowExtent& other) const { return !(*this == other); }
};

// On X11, the X server's own geometry of the window (one round trip); elsewhere SDL's window and drawable
// sizes, which there follow what the window system configured.
WindowExtent measureWindow(SDL_Window* window);

}  // namespace engine
