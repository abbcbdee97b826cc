/*
 * Works out the database's default path from the environment and makes its folder on the way,
 * throwing if that fails.
 */
#include "DataFolder.h"

#include <cstdlib>
#include <filesystem>
#include <stdexcept>

namespace server {

std::string defaultDatabase() {
    namespace fs = std::filesystem;
    const char* const xdg = std::getenv("XDG_DATA_HOME");
    const char* const home = std::getenv("HOME");
    fs::path base;
    // A relative XDG_DATA_HOME is to be ignored.
    if (xdg != nullptr && xdg[0] == '/') {
        base = xdg;
    } else if (home != nullptr && home[0] == '/') {
        base = fs::path(home) / ".local" / "share";
    } else {
        throw std::runtime_error("neither XDG_DATA_HOME nor HOME names a folder: choose a file with --db");
    }
    const fs::path folder = base / "quarvel-server";
    std::error_code error;
    // True only when the folder was made just now, so the permissions of one that existed before
    // stay as they are. A failure is caught by the is_directory check below.
    if (fs::create_directories(folder, error)) {
        fs::permissions(folder, fs::perms::owner_all, error);
    }
    if (!fs::is_directory(folder)) {
        throw std::runtime_error("cannot create " + folder.string() + ": choose a file with --db");
    }
    return (folder / "server.db").string();
}

}  // namespace server
