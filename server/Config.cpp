/*
 * Turns the configuration file into key and value pairs, in the order they stand in the file. The
 * whole file is read into memory under a size limit, then cut into lines that are trimmed, checked
 * and split one at a time. The first problem ends the reading with a ConfigError, so a caller gets
 * either all the entries or none.
 */
#include "Config.h"

#include <algorithm>
#include <fstream>

#include "Validate.h"

namespace server {

namespace {

constexpr std::streamsize kMaxConfigBytes = 64 * 1024;

// Spaces and tabs inside the text stay: "  a b " has first 2 and last 4, so 3 characters from 2
// give "a b".
std::string trimmed(const std::string& text) {
    const size_t first = text.find_first_not_of(" \t");
    if (first == std::string::npos) {
        return std::string();
    }
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

}  // namespace

std::vector<ConfigEntry> readConfig(const std::string& path, const std::vector<std::string>& keys) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        throw ConfigError("cannot read the configuration file " + path);
    }
    // One byte more than a file may hold, so that a longer one is refused rather than cut.
    std::string text(static_cast<size_t>(kMaxConfigBytes) + 1, '\0');
    // A file shorter than the buffer sets eof and fail here, which is normal; gcount() gives the
    // real length, and only bad() counts as a read error.
    in.read(text.data(), static_cast<std::streamsize>(text.size()));
    text.resize(static_cast<size_t>(in.gcount()));
    if (in.bad()) {
        throw ConfigError("cannot read the configuration file " + path);
    }
    if (text.size() > static_cast<size_t>(kMaxConfigBytes)) {
        throw ConfigError("the configuration file " + path + " is longer than 64 KiB");
    }
    std::vector<ConfigEntry> entries;
    size_t start = 0;
    for (int number = 1; start < text.size(); ++number) {
        // Without a final newline, find gives npos and min turns it into the end of the text, so
        // the last line is still read.
        const size_t end = std::min(text.find('\n', start), text.size());
        const std::string line = trimmed(text.substr(start, end - start));
        start = end + 1;
        // Builds the error without throwing it. The number counts from 1 and includes blank and
        // comment lines, so it matches an editor's.
        const auto wrong = [&](const std::string& why) {
            return ConfigError(path + ":" + std::to_string(number) + ": " + why);
        };
        if (line.empty() || line[0] == '#') {
            continue;
        }
        if (const char* const problem = noteProblem(line)) {
            throw wrong(std::string("the line ") + problem);
        }
        // Only the first '=' splits, so "a = b=c" gives the key "a" and the value "b=c".
        const size_t equals = line.find('=');
        if (equals == std::string::npos) {
            throw wrong("not KEY = VALUE");
        }
        const std::string key = trimmed(line.substr(0, equals));
        if (std::find(keys.begin(), keys.end(), key) == keys.end()) {
            throw wrong("no such key: " + key);
        }
        for (const ConfigEntry& entry : entries) {
            if (entry.key == key) {
                throw wrong(key + " is given twice");
            }
        }
        entries.push_back(ConfigEntry{key, trimmed(line.substr(equals + 1))});
    }
    return entries;
}

}  // namespace server
