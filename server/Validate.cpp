/*
 * Decides whether strings from clients and the administrator can be taken, by functions that keep
 * no state between calls. The yes-or-no checks return a bool, noteProblem gives the reason for a
 * refusal, and the two parsers hand back the value in the form to use, or nothing. Names and unit
 * ids share one printable-ASCII test, and account ids and player names are left to AccountRule.
 * Note texts go through a full UTF-8 decoder, while parseOrigin relies on parseNumbers for its
 * port.
 */
#include "Validate.h"

#include <arpa/inet.h>

#include <cctype>

#include "data/AccountRule.h"

namespace server {

namespace {

bool isPrintable(const std::string& text, const std::size_t most) {
    if (text.empty() || text.size() > most) {
        return false;
    }
    for (const char c : text) {
        // Bytes from 0x80 up fail whether char is signed (they are negative) or unsigned (they
        // exceed 0x7E).
        if (c < 0x20 || c > 0x7E) {
            return false;
        }
    }
    return true;
}

// Well-formed UTF-8: no stray continuation bytes, no overlong forms, no surrogates, nothing past U+10FFFF.
bool isUTF8(const std::string& text) {
    std::size_t i = 0;
    while (i < text.size()) {
        const auto byte = [&](const std::size_t at) { return static_cast<unsigned char>(text[at]); };
        const unsigned char lead = byte(i);
        int extra = 0;
        unsigned int code = 0;
        if (lead < 0x80) {
            ++i;
            continue;
        } else if (lead >= 0xC2 && lead <= 0xDF) {
            extra = 1;
            code = lead & 0x1F;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            extra = 2;
            code = lead & 0x0F;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            extra = 3;
            code = lead & 0x07;
        } else {
            return false;
        }
        // The remaining length counts the lead byte too, so it must exceed `extra`; a three-byte
        // form with two bytes left is cut short.
        if (text.size() - i <= static_cast<std::size_t>(extra)) {
            return false;
        }
        for (int k = 1; k <= extra; ++k) {
            const unsigned char next = byte(i + static_cast<std::size_t>(k));
            if ((next & 0xC0) != 0x80) {
                return false;
            }
            // Each continuation byte adds six bits: E2 82 AC goes from 0x2 to 0x82 to 0x20AC.
            code = (code << 6) | (next & 0x3F);
        }
        // Two-byte overlong forms need no test here, since leads C0 and C1 were refused above. E0
        // 80 80 decodes to 0 and fails as overlong; F4 90 80 80 gives 0x110000, past the end.
        if ((extra == 2 && code < 0x800) || (extra == 3 && code < 0x10000) || code > 0x10FFFF ||
            (code >= 0xD800 && code <= 0xDFFF)) {
            return false;
        }
        i += static_cast<std::size_t>(extra) + 1;
    }
    return true;
}

}  // namespace

bool isName(const std::string& name) {
    return isPrintable(name, kMaxNameBytes);
}

bool isUnitID(const std::string& unit) {
    return isPrintable(unit, kMaxUnitBytes);
}

bool isAccountID(const std::string& id) {
    return AccountRule::isAccountID(id);
}

bool isPlayerName(const std::string& name) {
    return AccountRule::isPlayerName(name);
}

const char* noteProblem(const std::string& text) {
    if (text.empty()) {
        return "is empty";
    }
    if (text.size() > kMaxNoteBytes) {
        return "is longer than 32767 bytes";
    }
    if (!isUTF8(text)) {
        return "is not UTF-8";
    }
    for (const char c : text) {
        // Where char is signed, the bytes of multi-byte characters are negative; without `c >= 0`
        // they would count as control characters.
        if ((c >= 0 && c < 0x20 && c != '\n' && c != '\t') || c == 0x7F) {
            return "holds a control character";
        }
    }
    return nullptr;
}

bool isDigestPrefix(const std::string& text, const std::size_t fewest) {
    return text.size() >= fewest && text.size() <= 64 &&
           text.find_first_not_of("0123456789abcdefABCDEF") == std::string::npos;
}

bool isHost(const std::string& host) {
    unsigned char address[16] = {};
    return host == "localhost" || inet_pton(AF_INET, host.c_str(), address) == 1 ||
           inet_pton(AF_INET6, host.c_str(), address) == 1;
}

std::optional<std::string> parseOrigin(const std::string& text) {
    std::string lower = text;
    for (char& c : lower) {
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    std::string scheme;
    for (const char* candidate : {"http", "https"}) {
        if (lower.rfind(std::string(candidate) + "://", 0) == 0) {
            scheme = candidate;
        }
    }
    if (scheme.empty()) {
        return std::nullopt;
    }
    const std::string rest = lower.substr(scheme.size() + 3);
    std::string host = rest;
    std::string port;
    // Only a colon after the last bracket starts a port: "[::1]" has none, "[::1]:8080" has 8080.
    const std::size_t close = rest.rfind(']');
    const std::size_t colon = rest.rfind(':');
    if (colon != std::string::npos && (close == std::string::npos || colon > close)) {
        host = rest.substr(0, colon);
        port = rest.substr(colon + 1);
        const auto number = parseNumbers(port, 1, 1, 65535);
        if (!number) {
            return std::nullopt;
        }
        port = std::to_string((*number)[0]);
        if (port == (scheme == "https" ? "443" : "80")) {
            port.clear();
        }
    }
    // Searching from index 1, the first character that cannot be in an address must be the closing
    // bracket itself.
    const bool bracketed = host.size() > 2 && host.front() == '[' && host.back() == ']' &&
                           host.find_first_not_of("0123456789abcdef:.", 1) == host.size() - 1;
    const bool named = !host.empty() && host.size() <= 253 &&
                       host.find_first_not_of("abcdefghijklmnopqrstuvwxyz0123456789.-") == std::string::npos;
    if (!bracketed && !named) {
        return std::nullopt;
    }
    return scheme + "://" + host + (port.empty() ? "" : ":" + port);
}

std::optional<std::vector<int>> parseNumbers(const std::string& text, const std::size_t count, const int low,
                                             const int high) {
    std::vector<int> numbers;
    std::size_t i = 0;
    while (true) {
        long long value = 0;
        const std::size_t start = i;
        while (i < text.size() && text[i] >= '0' && text[i] <= '9') {
            value = value * 10 + (text[i] - '0');
            // Checked after every digit, so a long run of digits stops before `value` can
            // overflow.
            if (value > high) {
                return std::nullopt;
            }
            ++i;
        }
        // No digits at this place: an empty text, a sign, a space, or a comma at either end or
        // doubled.
        if (i == start || value < low) {
            return std::nullopt;
        }
        numbers.push_back(static_cast<int>(value));
        if (i == text.size()) {
            break;
        }
        if (text[i] != ',') {
            return std::nullopt;
        }
        ++i;
    }
    if (numbers.size() != count) {
        return std::nullopt;
    }
    return numbers;
}

}  // namespace server
