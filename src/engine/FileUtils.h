// Access to the packaged resources: a resource name such as "base/1000.omfd" resolves under one root folder
// (the build's res/ tree, or --resources).
#pragma once

#include <string>
#include <vector>

namespace engine {

class FileUtils {
public:
    static void setResourceRoot(const std::string& root);
    static const std::string& resourceRoot();

    // The root joined with `name`; an absolute name (a full path already) comes back unchanged. Names are
    // the game's own, never outside input.
    static std::string fullPathForFilename(const std::string& name);

    // The whole file, or an empty vector when it is missing or cannot be read. `mode` is the fopen mode.
    static std::vector<unsigned char> getFileData(const std::string& fullPath, const char* mode);
};

}  // namespace engine
