// The window's size on a desktop: how large the game starts on a given display, and the size a player left
// it at, kept in a small file between runs. No SDL here, so the arithmetic is tested without a display.
#pragma once

#include <optional>
#include <string>

namespace engine {

struct WindowSize {
    int width = 0;
    int height = 0;
};

// The largest size of the design's aspect whose height fits 90 % of the display's usable height, never
// above twice the design; never below a tenth of it, so a tiny or unknown display still gets a window.
WindowSize fitWindow(int designWidth, int designHeight, int usableHeight);

// "WIDTHxHEIGHT" on one line; nothing for a file that is missing, too long, malformed or out of range.
std::optional<WindowSize> readWindowFile(const std::string& path);
// Creates the folder above `path` if needed; false when the file cannot be written.
bool writeWindowFile(const std::string& path, WindowSize size);

}  // namespace engine
