/*
 * Holds one process-wide resource root and joins names to it as plain text, without checking that
 * anything exists there. Reading is separate and takes a finished path, so a resource name has to
 * be resolved before it is loaded.
 */
#include "engine/FileUtils.h"

#include <cstdio>
#include <filesystem>

namespace engine {

namespace {

std::string& root() {
    static std::string path = "res";
    return path;
}

}  // namespace

void FileUtils::setResourceRoot(const std::string& path) {
    // Kept absolute, so that a full path handed back in (as the texture loader does) resolves to itself.
    std::error_code error;
    const std::filesystem::path absolute = std::filesystem::absolute(path, error);
    // An empty path stays empty, which makes names resolve to themselves; one that cannot be made
    // absolute is kept as given.
    root() = path.empty() || error ? path : absolute.lexically_normal().string();
}

const std::string& FileUtils::resourceRoot() {
    return root();
}

std::string FileUtils::fullPathForFilename(const std::string& name) {
    if (root().empty() || (!name.empty() && name[0] == '/')) {
        return name;
    }
    return root() + "/" + name;
}

std::vector<unsigned char> FileUtils::getFileData(const std::string& fullPath, const char* mode) {
    std::vector<unsigned char> data;
    FILE* file = std::fopen(fullPath.c_str(), mode);
    if (!file) {
        return data;
    }
    unsigned char chunk[64 * 1024];
    size_t got = 0;
    while ((got = std::fread(chunk, 1, sizeof chunk, file)) > 0) {
        data.insert(data.end(), chunk, chunk + got);
    }
    const bool failed = std::ferror(file) != 0;
    std::fclose(file);
    // A read error drops the chunks already gathered, so an empty result can also mean an empty
    // file.
    if (failed) {
        data.clear();
    }
    return data;
}

}  // namespace engine
