// Where the command server listens: the built-in host and ports unless the host was told others (the
// desktop's --server and --server-ports, the page's `server` and `ports`). The host layer builds the
// commands' URLs from it at start.
#pragma once

#include <string>

class ServerAddress {
public:
    ServerAddress() = delete;

    // The ad, rate and share commands' port, and the user and note commands' port.
    static constexpr int AD_PORT = 2005;
    static constexpr int USER_PORT = 2007;

    // scheme + "://" + host + ":" + port + path; the port is left out when it is the scheme's own (80 for
    // http, 443 for https), as a browser writes its origin.
    static std::string url(int port, const char* path);
    // Back to the built-in scheme, host and ports.
    static void reset();

    // "http://HOST[:PORT]" or "https://HOST[:PORT]", with at most a "/" after it: one address in front of
    // all the paths (a proxy, a TLS front, the page's own origin). Both ports become PORT, else the
    // scheme's own. Changes nothing and says why in `error` when the text is anything else (a path, a
    // query, a user, another scheme, a port out of range).
    static bool setBase(const std::string& text, std::string& error);
    // A host name or address as a URL may carry it ("[::1]" for IPv6): no scheme, port, path or user part.
    static bool isHostName(const std::string& text);
    // "AD,USER": two ports, each 1 to 65535; `ad` and `user` are left alone unless both are good.
    static bool parsePorts(const std::string& text, int& ad, int& user);

    static std::string scheme;  // "http" or "https"
    static std::string host;
    static int adPort;
    static int userPort;
};
