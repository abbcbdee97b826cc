// The settings store of both backends: one file in a data directory, with the previous good generation
// kept beside it. flush() replaces the file atomically (temporary file, fsync, the old file linked as the
// backup, rename over it, fsync of the directory), so a kill at any moment leaves the old or the new
// content, and a file damaged later falls back to the generation before it. A flush whose bytes equal
// what the store last wrote touches nothing.
#pragma once

#include <cstddef>
#include <map>
#include <string>

#include "engine/SettingsStore.h"

namespace engine {

class FileSettingsStore : public SettingsStore {
public:
    // Creates the directory if needed and loads the file. A file that cannot be parsed is renamed aside
    // (with a suffix) and the previous generation is loaded instead, with one log line; the store starts
    // empty only when there is no readable generation at all. A damaged file is never silently overwritten.
    explicit FileSettingsStore(const std::string& directory);

    std::string getString(const std::string& key, const std::string& fallback) const override;
    void setString(const std::string& key, const std::string& value) override;
    bool flush() override;

    const std::string& path() const { return path_; }
    // Where the generation before the current file is kept.
    const std::string& backupPath() const { return backupPath_; }

    // The file's bytes to entries, with every length checked against what is left: nullptr on success,
    // else why the bytes are not a store (for the log), and `values` is then untouched.
    static const char* parse(const unsigned char* bytes, size_t size,
                             std::map<std::string, std::string>& values);
    // The bytes flush() writes; false, with `out` untouched, when the entries do not fit the format.
    static bool serialize(const std::map<std::string, std::string>& values, std::string& out);

private:
    // Loads the backup once the current file is missing or has failed its checks (`what` says which), and
    // logs the one line that tells what happened.
    void recover(const std::string& what);
    // Makes the backup hold what the current file holds, before the current file is replaced.
    void keepPreviousGeneration();
    // Logs why a flush failed, once while the same reason repeats: a store that cannot be written fails on
    // every save, and the life record saves on every frame of a second.
    void failure(const char* format, ...) __attribute__((format(printf, 2, 3)));

    std::string directory_;
    std::string path_;
    std::string backupPath_;
    std::map<std::string, std::string> values_;
    // The bytes of the current file as this store last wrote or read them; empty when the file is not known
    // to hold a good generation (none yet, damaged, or a flush that did not finish).
    std::string onDisk_;
    std::string lastFailure_;
};

}  // namespace engine
