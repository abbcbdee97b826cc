// Scratch space for tests: a folder of a test's own under the build tree, kept after the run so that a
// failure can be looked at, or a temporary folder of the system's that goes with the object holding it.
// Both are made and emptied with std::filesystem, so that no name ever passes through a shell.
#pragma once

#include <stdlib.h>

#include <filesystem>
#include <string>
#include <system_error>

namespace testscratch {

// The folder `area`/`name` under the build tree (`area` groups one program's folders, such as
// "e2e-scratch"), emptied first, so that a run finds only what it made itself.
inline std::string folder(const std::string& area, const std::string& name) {
    const std::filesystem::path dir = std::filesystem::path(QUARVEL_BINARY_DIR) / area / name;
    std::error_code ignored;
    std::filesystem::remove_all(dir, ignored);
    std::filesystem::create_directories(dir, ignored);
    return dir.string();
}

// A new, empty folder of the system's temporary directory whose name starts with `prefix`, only the
// caller's to use; empty when none could be made. The caller removes it.
inline std::string temporaryFolder(const std::string& prefix) {
    std::error_code failed;
    const std::filesystem::path top = std::filesystem::temp_directory_path(failed);
    if (failed) {
        return "";
    }
    std::string pattern = (top / (prefix + "-XXXXXX")).string();
    return mkdtemp(pattern.data()) != nullptr ? pattern : "";
}

// A temporary folder removed, with all it holds, when the object goes; its path is empty when none could
// be made.
class TemporaryFolder {
public:
    explicit TemporaryFolder(const std::string& prefix = "quarvel-test") : path_(temporaryFolder(prefix)) {}
    ~TemporaryFolder() {
        if (!path_.empty()) {
            std::error_code ignored;
            std::filesystem::remove_all(path_, ignored);
        }
    }
    TemporaryFolder(const TemporaryFolder&) = delete;
    TemporaryFolder& operator=(const TemporaryFolder&) = delete;

    const std::string& path() const { return path_; }

private:
    std::string path_;
};

}  // namespace testscratch
