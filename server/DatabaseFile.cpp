/*
 * Ties a path to the device and inode found behind it at construction, so that a later look can
 * tell the same file from a successor of the same name. The first fault, from problem() or
 * damaged(), is kept by fail() under the mutex and stays for the object's life. Apart from that,
 * settle() stores size and times for changedSinceSettled() to compare; a difference there raises
 * no fault by itself.
 */
#include "DatabaseFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "Log.h"
#include "Store.h"

namespace server {

DatabaseFile::DatabaseFile(std::string path) : path_(std::move(path)) {
    // While this descriptor is held the inode cannot be freed, so its number cannot pass to a new
    // file.
    fd_ = open(path_.c_str(), O_PATH | O_CLOEXEC);
    struct stat info = {};
    if (fd_ < 0 || fstat(fd_, &info) != 0) {
        const int error = errno;
        if (fd_ >= 0) {
            // A constructor that throws gets no destructor call, so the descriptor is closed here;
            // errno was copied first because close may change it.
            close(fd_);
        }
        throw StoreError("cannot look at the file: " + std::string(std::strerror(error)));
    }
    device_ = info.st_dev;
    inode_ = info.st_ino;
    settle();
}

DatabaseFile::~DatabaseFile() {
    close(fd_);
}

std::optional<std::string> DatabaseFile::problem() {
    if (!failed_) {
        // The file SQLite holds open keeps its inode number, so a path that names the same device and
        // inode names that very file; the link count tells whether it is still named at all.
        struct stat held = {};
        struct stat named = {};
        const bool heldOk = fstat(fd_, &held) == 0 && held.st_nlink > 0;
        const bool namedOk =
            stat(path_.c_str(), &named) == 0 && named.st_dev == device_ && named.st_ino == inode_;
        if (!heldOk || !namedOk) {
            fail("database file gone",
                 "was deleted or replaced while serving (writes go to a file no one can open again)");
        }
    }
    // Tested again because fail() may have run just above or on another thread.
    if (!failed_) {
        return std::nullopt;
    }
    const std::lock_guard<std::mutex> lock(mutex_);
    return std::string(reason_);
}

bool DatabaseFile::Look::operator==(const Look& other) const {
    const auto same = [](const timespec& a, const timespec& b) {
        return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
    };
    return size == other.size && same(modified, other.modified) && same(changed, other.changed);
}

bool DatabaseFile::look(Look& out) const {
    struct stat info = {};
    if (fstat(fd_, &info) != 0) {
        return false;
    }
    out.size = info.st_size;
    out.modified = info.st_mtim;
    out.changed = info.st_ctim;
    return true;
}

bool DatabaseFile::changedSinceSettled() {
    Look now;
    if (!look(now)) {
        // A file that cannot be looked at counts as changed.
        return true;
    }
    const std::lock_guard<std::mutex> lock(mutex_);
    return !(now == settled_);
}

void DatabaseFile::settle() {
    Look now;
    // If the look fails, the earlier snapshot stays.
    if (look(now)) {
        const std::lock_guard<std::mutex> lock(mutex_);
        settled_ = now;
    }
}

void DatabaseFile::damaged(const std::string& detail) {
    fail("database damaged", "is damaged (" + detail + ")");
}

std::string DatabaseFile::fault() const {
    const std::lock_guard<std::mutex> lock(mutex_);
    return fault_;
}

void DatabaseFile::fail(const char* const reason, const std::string& detail) {
    const std::lock_guard<std::mutex> lock(mutex_);
    if (reason_ != nullptr) {
        return;
    }
    reason_ = reason;
    fault_ = "the database " + path_ + " " + detail;
    // One line in the log, whatever SQLite's report holds.
    for (char& c : fault_) {
        c = c == '\n' || c == '\r' ? ' ' : c;
    }
    // Raised after both texts are set, so whoever sees the flag finds reason_ filled.
    failed_ = true;
    logLine(
        "%s: writes are refused (503) and /health answers 503 until it is put right and the server "
        "restarted",
        fault_.c_str());
}

}  // namespace server
