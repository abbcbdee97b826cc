// The file a SQLite store serves from, watched: whether it is still the file that was opened (the same
// device and inode, still linked) and whether it was found damaged. Each fault is logged once and is for
// good, since the store's connections stay on the file they opened. Used by the SQLite store.
#pragma once

#include <sys/types.h>
#include <time.h>

#include <atomic>
#include <mutex>
#include <optional>
#include <string>

namespace server {

class DatabaseFile {
public:
    // Watches `path`, which SQLite has just opened. Throws StoreError when it cannot be looked at.
    explicit DatabaseFile(std::string path);
    ~DatabaseFile();
    DatabaseFile(const DatabaseFile&) = delete;
    DatabaseFile& operator=(const DatabaseFile&) = delete;

    // Nothing while the file is sound, else the few words for the health check. Looks at the path anew
    // each time (a stat and an fstat).
    std::optional<std::string> problem();
    // Damage found by a statement or by the integrity check; `detail` goes to the log.
    void damaged(const std::string& detail);
    // Whether the file's size or times differ from when this process last settled it: in WAL mode only a
    // checkpoint writes to the file, so anything else means another hand (or a checkpoint of another
    // process) has written to it since.
    bool changedSinceSettled();
    // Takes the file as it is now for this process's own: after opening it, after a checkpoint into it,
    // and after an integrity check passed.
    void settle();
    // The fault's text for the log, once one is known.
    std::string fault() const;

private:
    void fail(const char* reason, const std::string& detail);

    const std::string path_;
    // Opened for looking only (O_PATH): it takes no part in SQLite's locks, whose closing would end them.
    int fd_ = -1;
    dev_t device_ = 0;
    ino_t inode_ = 0;
    // Size and times when last settled.
    struct Look {
        off_t size = 0;
        timespec modified = {};
        timespec changed = {};
        bool operator==(const Look& other) const;
    };
    bool look(Look& out) const;
    Look settled_;
    std::atomic<bool> failed_{false};
    mutable std::mutex mutex_;
    const char* reason_ = nullptr;
    std::string fault_;
};

}  // namespace server
