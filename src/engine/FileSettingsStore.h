// The settings store of both backends: one file in a data directory. flush() replaces the file atomically
// (temporary file, fsync, rename over the old one, fsync of the directory), so a kill at any moment
// leaves either the old or the new content.
#pragma once

#include <cstddef>
#include <map>
#include <string>

#include "engine/SettingsStore.h"

namespace engine {

class FileSettingsStore : public SettingsStore {
public:
    // Creates the directory if needed and loads the file. A file that cannot be parsed is renamed aside
    // (with a suffix, logged) and the store starts empty; it is never silently overwritten.
    explicit FileSettingsStore(const std::string& directory);

    std::string getString(const std::string& key, const std::string& fallback) const override;
    void setString(const std::string& key, const std::string& value) override;
    bool flush() override;

    const std::string& path() const { return path_; }

    // The file's bytes to entries, with every length checked against what is left: nullptr on success,
    // else why the bytes are not a store (for the log), and `values` is then untouched.
    static const char* parse(const unsigned char* bytes, size_t size,
                             std::map<std::string, std::string>& values);
    // The bytes flush() writes; false, with `out` untouched, when the entries do not fit the format.
    static bool serialize(const std::map<std::string, std::string>& values, std::string& out);

private:
    std::string directory_;
    std::string path_;
    std::map<std::string, std::string> values_;
};

}  // namespace engine
