// Where the command server listens: the built-in host and ports unless the host was told others (the
// desktop's --server and --server-ports, the page's `server` and `ports`). The host layer builds the
// commands' URLs from it at start. The parsing of an address lives here alone, so that every host that
// takes one reads it alike.
#pragma once

#include <string>

class ServerAddress {
public:
    ServerAddress() = delete;

    // The ad, rate and share commands' port, and the user and note commands' port.
    static constexpr int AD_PORT = 2005;
    static constexpr int USER_PORT = 2007;

    // What an address "http://HOST[:PORT]" or "https://HOST[:PORT]" says; port 0 when it gives none.
    struct Base {
        std::string scheme;
        std::string host;
        int port = 0;
    };

    // scheme + "://" + host + ":" + port + path; the port is left out when it is the scheme's own (80 for
    // http, 443 for https), as a browser writes an origin.
    static std::string url(int port, const char* path);
    // Back to the built-in scheme, host and ports.
    static void reset();

    // Reads "http://HOST[:PORT]" or "https://HOST[:PORT]", with at most a "/" after it: one address in front
    // of all five paths (a TLS terminator, a balancer, the page's own origin). False with why in `error` for
    // anything else (a path, a query, a user, another scheme, a port out of range); `base` is then untouched.
    static bool parseBase(const std::string& text, Base& base, std::string& error);
    // As parseBase, then both ports become PORT, else the scheme's own. Changes nothing when it fails.
    static bool setBase(const std::string& text, std::string& error);
    // Whether the text is an address with a scheme rather than a bare host.
    static bool hasScheme(const std::string& text);
    // A host name or address as a URL may carry it ("[::1]" for IPv6): no scheme, port, path or user part.
    static bool isHostName(const std::string& text);
    // "AD,USER": two ports, each 1 to 65535; `ad` and `user` are left alone unless both are good.
    static bool parsePorts(const std::string& text, int& ad, int& user);
    // The port a scheme means when an address gives none.
    static int schemePort(const std::string& scheme);

    static std::string scheme;  // "http" or "https"
    static std::string host;
    static int adPort;
    static int userPort;
};
