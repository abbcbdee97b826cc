/*
 * Names, creates and checks the folders the host uses. The default folders are only worked out
 * from the environment, without touching the disk; the functions that make folders return false
 * and put the reason in `error`, while the searches return an empty string when nothing is found.
 * Filesystem queries take an error_code, so a failing one is handled here instead of throwing.
 */
#include "host/HostFolders.h"

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <vector>

#include "Version.h"

namespace fs = std::filesystem;

namespace {

// The XDG base folders' rule: $VARIABLE/quarvel, else the folder under $HOME that the variable stands for,
// else .quarvel in the working folder.
std::string xdgDirectory(const char* const variable, const char* const underHome) {
    // A variable that is set but empty counts as unset. With XDG_DATA_HOME=/data the result is
    // /data/quarvel; without it, HOME=/home/me gives /home/me/.local/share/quarvel.
    if (const char* xdg = std::getenv(variable); xdg && *xdg) {
        return std::string(xdg) + "/quarvel";
    }
    if (const char* home = std::getenv("HOME"); home && *home) {
        return std::string(home) + underHome + "/quarvel";
    }
    return ".quarvel";
}

}  // namespace

std::string defaultDataDirectory() {
    return xdgDirectory("XDG_DATA_HOME", "/.local/share");
}

std::string defaultConfigDirectory() {
    return xdgDirectory("XDG_CONFIG_HOME", "/.config");
}

std::string defaultStateDirectory() {
    return xdgDirectory("XDG_STATE_HOME", "/.local/state");
}

bool makeFreshDataDirectory(std::string& directory, std::string& error) {
    const char* const tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/quarvel-XXXXXX";
    // mkdtemp() writes the chosen name over the X's, so it needs a writable, terminated copy;
    // `pattern` stays as it was for the message.
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    if (::mkdtemp(name.data()) == nullptr) {
        error = "cannot make a temporary data folder " + pattern + ": " + std::strerror(errno);
        return false;
    }
    directory = name.data();
    return true;
}

bool prepareDataDirectory(const std::string& directory, std::string& error) {
    std::error_code failure;
    // Tested first for the sake of a plain message. A path that cannot be examined counts as
    // absent here, and create_directories() then reports why. For a folder that already exists
    // that call succeeds and changes nothing.
    if (fs::exists(directory, failure) && !fs::is_directory(directory, failure)) {
        error = "the data folder " + directory + " is a file, not a folder";
        return false;
    }
    fs::create_directories(directory, failure);
    if (failure) {
        error = "cannot create the data folder " + directory + ": " + failure.message();
        return false;
    }
    // Permissions alone do not tell (root, read-only mounts, full quotas); making a file does.
    std::string probe = directory + "/.quarvel-probe-XXXXXX";
    std::vector<char> name(probe.begin(), probe.end());
    name.push_back('\0');
    // The name is newly made, so the probe cannot overwrite a file already there. O_CLOEXEC keeps
    // the descriptor from passing to a program started meanwhile.
    const int fd = ::mkostemp(name.data(), O_CLOEXEC);
    if (fd < 0) {
        error = "cannot write in the data folder " + directory + ": " + std::strerror(errno);
        return false;
    }
    ::close(fd);
    ::unlink(name.data());
    return true;
}

bool hasResources(const std::string& root) {
    std::error_code failure;
    const fs::path base = fs::path(root) / "base";
    // is_empty() returns false when it fails, so without the last test an unreadable folder would
    // pass as a filled one. The order matters: `failure` must be read after is_empty() has set it.
    return fs::is_directory(base, failure) && !fs::is_empty(base, failure) && !failure;
}

std::string findResources(const std::string& executableDirectory, std::string& tried) {
    const fs::path here(executableDirectory);
    const std::string beside = (here / "res").string();
    const std::string installed = (here / QUARVEL_INSTALLED_RESOURCES).lexically_normal().string();
    // Filled in before the search, so the caller has both places for its message when neither will
    // do.
    tried = beside + " or " + installed;
    // The folder beside the executable comes first, so a build tree uses its own resources even
    // when others are installed.
    for (const std::string& root : {beside, installed}) {
        if (hasResources(root)) {
            return root;
        }
    }
    return {};
}

std::string findIcon(const std::string& executableDirectory) {
    // One of the sizes the build renders: large enough for a task bar's, which scales it down.
    const std::string icon = "128x128/apps/org.quarvel.Quarvel.png";
    const fs::path here(executableDirectory);
    // bin/ and games/ both sit one folder below the prefix.
    for (const fs::path& candidate :
         {here / "packaging/icons" / icon, here / "../share/icons/hicolor" / icon}) {
        std::error_code failure;
        // An error here only rules out this candidate, and the search goes on to the next.
        if (fs::is_regular_file(candidate, failure)) {
            return candidate.lexically_normal().string();
        }
    }
    return {};
}

bool makeParentFolders(const std::string& path, std::string& error) {
    const fs::path parent = fs::path(path).parent_path();
    // A bare name such as shot.png has no folder part, so there is nothing to create.
    if (parent.empty()) {
        return true;
    }
    std::error_code failure;
    fs::create_directories(parent, failure);
    if (failure) {
        error = "cannot create the folder " + parent.string() + ": " + failure.message();
        return false;
    }
    return true;
}
