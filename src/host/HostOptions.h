// The desktop host's command line: what to run (window or headless), for how long, and where things live.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "net/ServerAddress.h"

struct Screenshot {
    long frame = 0;
    std::string path;
};

struct HostOptions {
    bool help = false;
    bool version = false;  // --version: print the build's version and stop
    bool headless = false;
    bool virtualClock = false;  // --virtual-clock: the window on the headless surface's clock
    bool autoplay = false;
    // --autoplay=STRENGTH: one of the lab's players chooses the groups; empty: the hint's group.
    std::string autoplayStrength;
    long frames = 0;  // 0: until the player quits
    int width = 640;
    int height = 960;
    bool sizeGiven = false;  // --size: exactly that, instead of a window fitted to the display
    std::string scriptPath;
    std::vector<Screenshot> screenshots;
    std::optional<uint32_t> seed;
    std::optional<int64_t> startSeconds;  // --date: noon of that local date; virtual clock only
    std::string dataDirectory;
    std::string resourceDirectory;
    std::string serverHost;  // --server: a host, or an http:// or https:// address; empty: the built-in host
    int adPort = ServerAddress::AD_PORT;
    int userPort = ServerAddress::USER_PORT;
    bool portsGiven = false;     // --server-ports was given
    std::string serverCa;        // --server-ca: a test's certificate authority in place of the system's
    std::string frameLogPath;    // --frame-log: one CSV line per frame
    bool plainRenderer = false;  // --plain-renderer: the renderer without its shortcuts, for comparisons
    bool preview = true;         // --no-preview: no outline and value of the group under the pointer
    bool verbose = false;        // --verbose: a window's whole log on the terminal, not only its warnings
};

// False with a message for the player when an argument is unknown or its value is malformed.
bool parseHostOptions(int argc, const char* const* argv, HostOptions& options, std::string& error);

const char* hostUsage();
