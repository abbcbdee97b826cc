/*
 * Looks at and drives other programs' windows through one Xlib connection, opened by the
 * constructor and closed by the destructor. A test gets a window's id from findWindow and hands it
 * to the other calls, which ask the server afresh each time and remember nothing about the window.
 * A failed request comes back as false or 0, which depends on the constructor replacing Xlib's
 * fatal error handler. The calls use the connection without testing it, so error() has to be empty
 * first. WindowPicture works on copied pixels alone and needs no server.
 */
#include "XClient.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "engine/PngDecoder.h"

namespace windowed_test {

namespace {

Display* asDisplay(void* display) {
    return static_cast<Display*>(display);
}

// The whole title must match. Xlib allocates the name, so it is compared before it is freed; a
// window with no name matches nothing, not even an empty title.
bool titled(Display* display, Window window, const std::string& title) {
    char* name = nullptr;
    if (XFetchName(display, window, &name) == 0 || name == nullptr) {
        return false;
    }
    const bool same = title == name;
    XFree(name);
    return same;
}

// A window of the game can go between listing it and asking about it; Xlib's own handler would end the
// test program then, where the calls' failures are already taken as "not there".
int ignoreErrors(Display*, XErrorEvent*) {
    // Xlib ignores this value; returning at all is what lets the failed call go on and report its
    // zero.
    return 0;
}

// Signed, so that two channels can be subtracted: 0x123456 at shift 8 is 0x34, or 52.
int channel(uint32_t colour, int shift) {
    return static_cast<int>((colour >> shift) & 0xff);
}

}  // namespace

WindowPicture::Box WindowPicture::notBlack() const {
    // Starts inside out, so the first lit pixel sets all four sides: a 4x4 picture lit only at (2,
    // 1) ends as left 2, top 1, right 3, bottom 2.
    Box box{width, height, 0, 0};
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            if ((pixels[static_cast<size_t>(y) * width + x] & 0xffffff) != 0) {
                box.left = std::min(box.left, x);
                box.top = std::min(box.top, y);
                box.right = std::max(box.right, x + 1);
                box.bottom = std::max(box.bottom, y + 1);
            }
        }
    }
    // A lit pixel makes right at least 1, so 0 means none was found and the inside-out start must
    // not be returned.
    return box.right == 0 ? Box{} : box;
}

long WindowPicture::count(const uint32_t colour) const {
    long found = 0;
    for (const uint32_t pixel : pixels) {
        bool near = true;
        for (const int shift : {0, 8, 16}) {
            // Compared channel by channel because whole values mislead: 0x000100 and 0x0000ff are
            // 1 apart as numbers but 255 apart in blue.
            near = near && std::abs(channel(pixel, shift) - channel(colour, shift)) <= 1;
        }
        found += near ? 1 : 0;
    }
    return found;
}

bool WindowPicture::writePng(const std::string& path) const {
    std::vector<unsigned char> rgba;
    rgba.reserve(pixels.size() * 4);
    for (const uint32_t pixel : pixels) {
        // Alpha is fixed at 255 whatever the pixel's top byte holds, so the PNG is opaque.
        rgba.insert(rgba.end(), {static_cast<unsigned char>(channel(pixel, 16)),
                                 static_cast<unsigned char>(channel(pixel, 8)),
                                 static_cast<unsigned char>(channel(pixel, 0)), 255});
    }
    return engine::PngDecoder::writeRgba(path, width, height, rgba.data());
}

XClient::XClient(const std::string& display) {
    display_ = XOpenDisplay(display.c_str());
    // The handler belongs to the whole process, not to this connection, and stays in place after
    // this object is gone.
    XSetErrorHandler(ignoreErrors);
    if (!display_) {
        error_ = "cannot connect to the X server " + display;
    }
}

XClient::~XClient() {
    if (display_) {
        XCloseDisplay(asDisplay(display_));
    }
}

unsigned long XClient::findWindow(const std::string& title, const double seconds) {
    Display* const display = asDisplay(display_);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    // The test comes last, so the windows are searched once even when `seconds` is 0.
    do {
        Window root = 0;
        Window parent = 0;
        Window* children = nullptr;
        unsigned int count = 0;
        Window found = 0;
        // Lists the root's direct children only, lowest in the stack first; of two windows with
        // the same title the lower one is found.
        if (XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count) != 0) {
            // Finding a match ends the loop instead of returning, so the list is freed on that
            // path too.
            for (unsigned int i = 0; i < count && found == 0; ++i) {
                XWindowAttributes attributes = {};
                if (XGetWindowAttributes(display, children[i], &attributes) != 0 &&
                    attributes.map_state == IsViewable && titled(display, children[i], title)) {
                    found = children[i];
                }
            }
            if (children) {
                XFree(children);
            }
        }
        if (found != 0) {
            return found;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    } while (std::chrono::steady_clock::now() < deadline);
    return 0;
}

bool XClient::size(const unsigned long window, int& width, int& height) {
    XWindowAttributes attributes = {};
    if (XGetWindowAttributes(asDisplay(display_), window, &attributes) == 0) {
        return false;
    }
    width = attributes.width;
    height = attributes.height;
    return true;
}

bool XClient::picture(const unsigned long window, WindowPicture& out) {
    Display* const display = asDisplay(display_);
    XWindowAttributes attributes = {};
    if (XGetWindowAttributes(display, window, &attributes) == 0 || attributes.map_state != IsViewable) {
        return false;
    }
    const int width = attributes.width;
    const int height = attributes.height;
    // The server has no pixels for a part off the screen, and Xlib's answer to asking for them ends the
    // process: such a window is not read.
    int x = 0;
    int y = 0;
    Window child = 0;
    // The attributes give a position relative to the parent; the check below needs it relative to
    // the screen.
    XTranslateCoordinates(display, window, DefaultRootWindow(display), 0, 0, &x, &y, &child);
    // On a screen 1366 wide, a window 640 wide passes up to x = 726, since 726 + 640 is exactly
    // 1366.
    if (x < 0 || y < 0 || x + width > DisplayWidth(display, DefaultScreen(display)) ||
        y + height > DisplayHeight(display, DefaultScreen(display))) {
        return false;
    }
    XImage* const image = XGetImage(display, window, 0, 0, static_cast<unsigned int>(width),
                                    static_cast<unsigned int>(height), AllPlanes, ZPixmap);
    if (!image) {
        return false;
    }
    // `out` is first touched here, so a failed call leaves the caller's earlier picture as it was.
    out.width = width;
    out.height = height;
    out.pixels.assign(static_cast<size_t>(width) * height, 0);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            out.pixels[static_cast<size_t>(y) * width + x] = static_cast<uint32_t>(XGetPixel(image, x, y));
        }
    }
    XDestroyImage(image);
    return true;
}

bool XClient::icon(const unsigned long window, int& width, int& height, std::vector<uint32_t>& argb) {
    Display* const display = asDisplay(display_);
    const Atom property = XInternAtom(display, "_NET_WM_ICON", False);
    Atom type = 0;
    int format = 0;
    unsigned long items = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    // 32-bit items arrive as longs; a megabyte of them is far above any icon a window should carry.
    if (XGetWindowProperty(display, window, property, 0, 1L << 20, False, XA_CARDINAL, &type, &format, &items,
                           &after, &data) != Success ||
        data == nullptr) {
        return false;
    }
    const auto* const values = reinterpret_cast<const unsigned long*>(data);
    // The property holds width, height, then the pixels, so a 2x2 icon needs 2 + 4 = 6 items. The
    // order matters: items >= 2 keeps the unsigned subtraction from wrapping, and the 1024 limits
    // keep the product small.
    bool good = format == 32 && items >= 2 && values[0] > 0 && values[1] > 0 && values[0] <= 1024 &&
                values[1] <= 1024 && items - 2 >= values[0] * values[1];
    if (good) {
        width = static_cast<int>(values[0]);
        height = static_cast<int>(values[1]);
        // Each long is narrowed to its low 32 bits, which hold the pixel.
        argb.assign(values + 2, values + 2 + values[0] * values[1]);
    }
    XFree(data);
    return good;
}

bool XClient::pressKey(const unsigned long window, const std::string& key) {
    Display* const display = asDisplay(display_);
    const KeySym symbol = XStringToKeysym(key.c_str());
    // 0 stands for both misses: a name X does not know and a key the server's keyboard lacks.
    const KeyCode code = symbol == NoSymbol ? 0 : XKeysymToKeycode(display, symbol);
    if (code == 0) {
        return false;
    }
    XEvent event = {};
    event.xkey.display = display;
    event.xkey.window = window;
    event.xkey.root = DefaultRootWindow(display);
    event.xkey.same_screen = True;
    event.xkey.keycode = code;
    event.xkey.time = CurrentTime;
    // `type` shares its storage with the key event's own first field, so one filled event serves
    // for press and release.
    event.type = KeyPress;
    bool sent = XSendEvent(display, window, True, KeyPressMask, &event) != 0;
    event.type = KeyRelease;
    // The call stands before `&& sent` so that the release goes out even if the press failed.
    sent = XSendEvent(display, window, True, KeyReleaseMask, &event) != 0 && sent;
    // Xlib buffers requests; without the flush the events could wait until some later call.
    XFlush(display);
    return sent;
}

bool XClient::askToClose(const unsigned long window) {
    Display* const display = asDisplay(display_);
    XEvent event = {};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    // ICCCM's polite close: the window stays until its own program acts on the message.
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    // With an empty mask the server delivers the event to the client that created the window,
    // whatever events it selected.
    const bool sent = XSendEvent(display, window, False, NoEventMask, &event) != 0;
    XFlush(display);
    return sent;
}

}  // namespace windowed_test
