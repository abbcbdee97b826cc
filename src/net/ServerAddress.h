// Where the command server listens: the built-in host and ports unless the desktop host was told others
// (--server, --server-ports). The host layer builds the commands' URLs from it at start.
#pragma once

#include <string>

class ServerAddress {
public:
    ServerAddress() = delete;

    // The ad, rate and share commands' port, and the user and note commands' port.
    static constexpr int AD_PORT = 2005;
    static constexpr int USER_PORT = 2007;

    // "http://" + host + ":" + port + path.
    static std::string url(int port, const char* path);
    // Back to the built-in host and ports.
    static void reset();

    static std::string host;
    static int adPort;
    static int userPort;
};
