// The configuration file of quarvel-server: options of the command line written as KEY = VALUE lines, so
// that a service and its operator's administration commands name the same database. The command line wins
// over the file. Used by main.cpp.
#pragma once

#include <stdexcept>
#include <string>
#include <vector>

namespace server {

// The file read when --config names none, where there is one.
constexpr const char* kDefaultConfig = "/etc/quarvel-server.conf";

// A file that cannot be read or whose lines are wrong; the message names the file and the line.
class ConfigError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct ConfigEntry {
    std::string key;
    std::string value;
};

// Reads the file `path`: empty lines, comment lines starting with '#', and KEY = VALUE lines whose KEY is
// one of `keys`, each at most once (VALUE is the rest of the line, without the spaces around it, and may
// be empty). At most 64 KiB, printable UTF-8 and tabs. Throws ConfigError.
std::vector<ConfigEntry> readConfig(const std::string& path, const std::vector<std::string>& keys);

}  // namespace server
