// The value that the settings store's durability test commits over and over, shared by store_writer and
// the test: the counter, then lines with CR LF that depend on it, so a mix of two commits shows.
#pragma once

#include <cstdlib>
#include <string>

namespace storetest {

inline std::string counterValue(const long counter) {
    std::string value = std::to_string(counter) + "\r\n";
    const char fill = static_cast<char>('A' + counter % 26);
    // 3 to 4.5 KB, a different length from one commit to the next, so a torn file is also a short one.
    const long lines = 40 + (counter % 7) * 3;
    for (long line = 0; line < lines; ++line) {
        value.append(76, fill);
        value += "\r\n";
    }
    return value;
}

// The counter a value starts with, or -1 when it does not start with one.
inline long counterOf(const std::string& value) {
    const size_t end = value.find("\r\n");
    if (end == std::string::npos || end == 0 || end > 18) {
        return -1;
    }
    const std::string digits = value.substr(0, end);
    char* rest = nullptr;
    const long counter = std::strtol(digits.c_str(), &rest, 10);
    return *rest == '\0' && counter >= 0 ? counter : -1;
}

}  // namespace storetest
