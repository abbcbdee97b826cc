// The windowed tests' own connection to an X server, to see a window as the player does: its real geometry
// and pixels, its icon, and keys and a close sent to it. Xlib's headers stay in XClient.cpp.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace windowed_test {

// A window's pixels as the X server holds them, rows top first, 0xRRGGBB each.
struct WindowPicture {
    int width = 0;
    int height = 0;
    std::vector<uint32_t> pixels;

    // The smallest rectangle holding every pixel that is not black (x, y from the top-left; right and
    // bottom exclusive); all zero when the picture is black.
    struct Box {
        int left = 0;
        int top = 0;
        int right = 0;
        int bottom = 0;
    };
    Box notBlack() const;
    // How many pixels are `colour`, give or take one in each channel.
    long count(uint32_t colour) const;
    // Written as a PNG for a person to look at.
    bool writePng(const std::string& path) const;
};

class XClient {
public:
    // Connects to `display` (":N"); error() says why not.
    explicit XClient(const std::string& display);
    ~XClient();
    XClient(const XClient&) = delete;
    XClient& operator=(const XClient&) = delete;

    const std::string& error() const { return error_; }

    // The first top-level window whose title is `title`, searched for up to `seconds`; 0 when none.
    unsigned long findWindow(const std::string& title, double seconds);
    // The window's size on the server, or false when it is gone.
    bool size(unsigned long window, int& width, int& height);
    // The window's pixels as they are on the screen; false for one that is not wholly on it.
    bool picture(unsigned long window, WindowPicture& out);
    // The first icon of _NET_WM_ICON: its size and its pixels as 0xAARRGGBB; false without one.
    bool icon(unsigned long window, int& width, int& height, std::vector<uint32_t>& argb);
    // A key named as X names it ("F11", "Escape") pressed and released.
    bool pressKey(unsigned long window, const std::string& key);
    // Asks the window to close, as a window manager's close button does.
    bool askToClose(unsigned long window);

private:
    void* display_ = nullptr;
    std::string error_;
};

}  // namespace windowed_test
