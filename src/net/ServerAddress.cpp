/*
 * Keeps the command server's scheme, host and two ports in static fields and joins them into
 * request URLs. Text from outside goes through the parsers, which check all of it before they
 * write a result, so a rejected address leaves the earlier one in force. setBase relies on
 * parseBase, and both kinds of port text pass the same digit and range check. The fields are plain
 * statics without a lock, so the address has to be settled before another thread reads it.
 */
#include "net/ServerAddress.h"

#include <cctype>

#include "Settings.h"

namespace {

constexpr int kHttpPort = 80;
constexpr int kHttpsPort = 443;
constexpr int kLastPort = 65535;
constexpr size_t kLongestHost = 253;
constexpr char kMark[] = "://";
// sizeof counts the terminating zero too, so 4 - 1 leaves the 3 characters to skip after the
// scheme.
constexpr size_t kMarkLength = sizeof kMark - 1;

// 1 to 65535 in decimal digits alone (leading zeros too).
bool parsePort(const std::string& text, int& port) {
    if (text.empty()) {
        return false;
    }
    int value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9') {
            return false;
        }
        value = value * 10 + (c - '0');
        // Tested after each digit, so value is at most 65535 before the next multiplication and a
        // long text cannot overflow it: "65536" fails when 6553 * 10 + 6 is reached.
        if (value > kLastPort) {
            return false;
        }
    }
    // "0" and "000" pass the digit test and are stopped here, which keeps 0 free to mean "no port
    // given" in Base.
    if (value < 1) {
        return false;
    }
    port = value;
    return true;
}

std::string lower(std::string text) {
    for (char& c : text) {
        // tolower is undefined for negative values other than EOF, and a plain char may be
        // negative, hence the cast.
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return text;
}

}  // namespace

std::string ServerAddress::scheme = "http";
std::string ServerAddress::host = settings::kServerHost;
int ServerAddress::adPort = ServerAddress::AD_PORT;
int ServerAddress::userPort = ServerAddress::USER_PORT;

std::string ServerAddress::url(const int port, const char* const path) {
    const std::string shown = port == schemePort(scheme) ? "" : ":" + std::to_string(port);
    return scheme + "://" + host + shown + path;
}

void ServerAddress::reset() {
    scheme = "http";
    host = settings::kServerHost;
    adPort = AD_PORT;
    userPort = USER_PORT;
}

int ServerAddress::schemePort(const std::string& name) {
    // The comparison is case-sensitive; parseBase lowers the scheme before it is stored.
    return name == "https" ? kHttpsPort : kHttpPort;
}

bool ServerAddress::hasScheme(const std::string& text) {
    return text.find(kMark) != std::string::npos;
}

bool ServerAddress::parseBase(const std::string& text, Base& base, std::string& error) {
    const size_t mark = text.find(kMark);
    // Without a mark the scheme stays empty and fails the next test, so the substr after it never
    // sees npos.
    const std::string givenScheme = mark == std::string::npos ? "" : lower(text.substr(0, mark));
    if (givenScheme != "http" && givenScheme != "https") {
        error = "not an http:// or https:// address";
        return false;
    }
    std::string rest = text.substr(mark + kMarkLength);
    if (!rest.empty() && rest.back() == '/') {
        rest.pop_back();
    }
    if (rest.find_first_of("/?#@\\") != std::string::npos) {
        error = "an address of the server alone, without a path, query or user";
        return false;
    }
    // The port follows the last colon outside an IPv6 address's brackets.
    const size_t close = rest.rfind(']');
    const size_t colon = rest.rfind(':');
    std::string givenHost = rest;
    int port = 0;
    // In "[::1]:8080" the last colon (5) follows the bracket (4), so 8080 is the port; in "[::1]"
    // it is at 2, inside the brackets, and the whole text is the host.
    if (colon != std::string::npos && (close == std::string::npos || colon > close)) {
        givenHost = rest.substr(0, colon);
        if (!parsePort(rest.substr(colon + 1), port)) {
            error = "the port is not a number from 1 to 65535";
            return false;
        }
    }
    if (!isHostName(givenHost)) {
        error = "not a host name or address: '" + givenHost + "'";
        return false;
    }
    base.scheme = givenScheme;
    base.host = lower(givenHost);
    base.port = port;
    return true;
}

bool ServerAddress::setBase(const std::string& text, std::string& error) {
    Base base;
    if (!parseBase(text, base, error)) {
        return false;
    }
    scheme = base.scheme;
    host = base.host;
    // Both ports are overwritten, so a pair read by parsePorts must be stored after this call to
    // survive.
    adPort = base.port != 0 ? base.port : schemePort(base.scheme);
    userPort = adPort;
    return true;
}

bool ServerAddress::isHostName(const std::string& text) {
    if (text.empty() || text.size() > kLongestHost) {
        return false;
    }
    if (text.front() == '[') {
        // The first character outside the hex, colon and dot set must be the closing bracket at
        // the very end; the size test rules out "[]".
        return text.size() > 2 && text.back() == ']' &&
               text.find_first_not_of("0123456789abcdefABCDEF:.", 1) == text.size() - 1;
    }
    for (const char c : text) {
        const bool good = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                          c == '.' || c == '-';
        if (!good) {
            return false;
        }
    }
    return true;
}

bool ServerAddress::parsePorts(const std::string& text, int& ad, int& user) {
    const size_t comma = text.find(',');
    int a = 0;
    int u = 0;
    // A second comma falls into the second piece and fails the digit test, so "1,2,3" is refused,
    // as is a space.
    if (comma == std::string::npos || !parsePort(text.substr(0, comma), a) ||
        !parsePort(text.substr(comma + 1), u)) {
        return false;
    }
    ad = a;
    user = u;
    return true;
}
