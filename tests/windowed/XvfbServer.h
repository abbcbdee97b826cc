// A private X server for the windowed tests: started before the first test, stopped after the last, so
// the tests never open windows on the developer's display and run the same on a machine without one.
#pragma once

#include <string>

namespace windowed_test {

class XvfbServer {
public:
    // Empty once the server runs and DISPLAY, SDL_VIDEODRIVER and SDL_AUDIODRIVER point at it and at the
    // dummy audio driver; otherwise why it could not start.
    static const std::string& startError();
};

}  // namespace windowed_test
