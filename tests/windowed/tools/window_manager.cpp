// A window manager for the windowed tests, as small as one can be: it maps every window that asks to be
// shown and, by its one argument, grants ("grant") or refuses ("refuse") every move, resize and full screen
// asked of it. It says "ready" on stdout once it manages the screen, and runs until it is killed.
#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <cstdio>
#include <map>
#include <string>

namespace {

// Set by the error handler, the only place where Xlib reports that selecting the root's events was
// refused.
bool otherManager = false;

// A window can be gone before its request is answered; that is no fault of the test's.
int ignoreErrors(Display*, XErrorEvent* error) {
    // X lets one client at a time redirect the root's children; a second one that tries gets
    // BadAccess.
    if (error->error_code == BadAccess) {
        otherManager = true;
    }
    return 0;
}

// As XGetGeometry reports it: position relative to the parent, size without the border.
struct Geometry {
    int x = 0;
    int y = 0;
    unsigned int width = 0;
    unsigned int height = 0;
};

bool geometryOf(Display* display, Window window, Geometry& out) {
    Window root = 0;
    unsigned int border = 0;
    unsigned int depth = 0;
    return XGetGeometry(display, window, &root, &out.x, &out.y, &out.width, &out.height, &border, &depth) !=
           0;
}

// ICCCM: a refused configure is answered with the geometry the window keeps.
void answerWithCurrent(Display* display, Window window) {
    Geometry now;
    if (!geometryOf(display, window, now)) {
        return;
    }
    XEvent notify = {};
    notify.xconfigure.type = ConfigureNotify;
    notify.xconfigure.display = display;
    notify.xconfigure.event = window;
    notify.xconfigure.window = window;
    notify.xconfigure.x = now.x;
    notify.xconfigure.y = now.y;
    notify.xconfigure.width = static_cast<int>(now.width);
    notify.xconfigure.height = static_cast<int>(now.height);
    // The server sends no event for a change that did not happen, so a client waiting for the
    // outcome of its resize would otherwise hear nothing.
    XSendEvent(display, window, False, StructureNotifyMask, &notify);
}

}  // namespace

int main(int argc, char** argv) {
    const std::string mode = argc == 2 ? argv[1] : "";
    if (mode != "grant" && mode != "refuse") {
        std::fprintf(stderr, "usage: window_manager grant|refuse\n");
        return 2;
    }
    const bool grant = mode == "grant";
    Display* const display = XOpenDisplay(nullptr);
    if (!display) {
        std::fprintf(stderr, "window_manager: no X server\n");
        return 1;
    }
    XSetErrorHandler(ignoreErrors);
    const Window root = DefaultRootWindow(display);
    // The redirect mask turns other clients' map and configure requests for top-level windows into
    // events here instead of carrying them out. The notify mask brings their destruction.
    XSelectInput(display, root, SubstructureRedirectMask | SubstructureNotifyMask);
    // Waits until the server has handled the selection, so a refusal has reached the handler
    // before the flag is read.
    XSync(display, False);
    if (otherManager) {
        std::fprintf(stderr, "window_manager: another window manager runs\n");
        return 1;
    }
    const Atom state = XInternAtom(display, "_NET_WM_STATE", False);
    const Atom fullscreen = XInternAtom(display, "_NET_WM_STATE_FULLSCREEN", False);
    const int screenWidth = DisplayWidth(display, DefaultScreen(display));
    const int screenHeight = DisplayHeight(display, DefaultScreen(display));
    // Holds the windows that are full screen now, each with the geometry to go back to; being in
    // the map is itself the full screen state.
    std::map<Window, Geometry> beforeFullscreen;
    std::printf("ready\n");
    // Output to a file or pipe is held in a buffer, and the loop below never ends, so without the
    // flush a waiting test would not see the word.
    std::fflush(stdout);

    for (;;) {
        XEvent event = {};
        XNextEvent(display, &event);
        if (event.type == MapRequest) {
            // Done in both modes: the request was redirected, so the window stays hidden unless it
            // is mapped here.
            XMapWindow(display, event.xmaprequest.window);
        } else if (event.type == ConfigureRequest) {
            const XConfigureRequestEvent& request = event.xconfigurerequest;
            if (grant) {
                XWindowChanges changes = {};
                changes.x = request.x;
                changes.y = request.y;
                changes.width = request.width;
                changes.height = request.height;
                changes.border_width = request.border_width;
                // The mask picks which fields count, so those the client did not ask for stay as
                // they are. Stacking bits are dropped because `changes` carries no stacking
                // values: a request for width, height and stacking only resizes.
                XConfigureWindow(display, request.window,
                                 static_cast<unsigned int>(request.value_mask &
                                                           (CWX | CWY | CWWidth | CWHeight | CWBorderWidth)),
                                 &changes);
            } else {
                answerWithCurrent(display, request.window);
            }
        } else if (event.type == ClientMessage && event.xclient.message_type == state && grant) {
            // data.l: 0 remove, 1 add, 2 toggle; then up to two states.
            const XClientMessageEvent& message = event.xclient;
            const Window window = message.window;
            // Full screen may be named in either slot, as one message can change two states.
            if (static_cast<Atom>(message.data.l[1]) != fullscreen &&
                static_cast<Atom>(message.data.l[2]) != fullscreen) {
                continue;
            }
            const bool on = beforeFullscreen.count(window) != 0;
            // A toggle on a window not in the map gives wanted = true, on one in the map false;
            // otherwise only 1 asks for full screen.
            const bool wanted = message.data.l[0] == 2 ? !on : message.data.l[0] == 1;
            // Asking for the state already held does nothing. A second add must not get through,
            // or it would save the full screen size as the one to return to.
            if (wanted && !on) {
                Geometry before;
                if (geometryOf(display, window, before)) {
                    beforeFullscreen[window] = before;
                    XMoveResizeWindow(display, window, 0, 0, static_cast<unsigned int>(screenWidth),
                                      static_cast<unsigned int>(screenHeight));
                    // Xlib takes 32-bit property items as longs, so the value passed must be a
                    // long in memory.
                    const unsigned long value = fullscreen;
                    XChangeProperty(display, window, state, XA_ATOM, 32, PropModeReplace,
                                    reinterpret_cast<const unsigned char*>(&value), 1);
                }
            } else if (!wanted && on) {
                const Geometry before = beforeFullscreen[window];
                beforeFullscreen.erase(window);
                XMoveResizeWindow(display, window, before.x, before.y, before.width, before.height);
                XDeleteProperty(display, window, state);
            }
        } else if (event.type == DestroyNotify) {
            // The server can give a freed id to a new window, which would then count as full
            // screen from the start.
            beforeFullscreen.erase(event.xdestroywindow.window);
        }
        XFlush(display);
    }
}
