// A private X server for the windowed tests: started before the first test, stopped after the last, so
// the tests never open windows on the developer's display and run the same on a machine without one.
#pragma once

#include <sys/types.h>

#include <string>

namespace windowed_test {

class XvfbServer {
public:
    // Empty once the server runs and DISPLAY, SDL_VIDEODRIVER and SDL_AUDIODRIVER point at it and at the
    // dummy audio driver; otherwise why it could not start.
    static const std::string& startError();
};

// One more server with a screen of its own size ("1366x768x24"), for a program started on it by DISPLAY.
class XvfbScreen {
public:
    explicit XvfbScreen(const std::string& screen);
    ~XvfbScreen();
    XvfbScreen(const XvfbScreen&) = delete;
    XvfbScreen& operator=(const XvfbScreen&) = delete;

    // Empty when it runs; else why not.
    const std::string& error() const { return error_; }
    const std::string& display() const { return display_; }

private:
    std::string error_;
    std::string display_;
    pid_t pid_ = -1;
};

}  // namespace windowed_test
