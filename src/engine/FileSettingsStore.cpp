// The file, settings.qvs, big-endian throughout:
//
//   offset 0   4 bytes   magic "QVST"
//          4   u32       format version, 1
//          8   u32       entry count
//         12   u32       body length B
//         16   B bytes   body: per entry, u32 key length, key bytes, u32 value length, value bytes;
//                        keys strictly ascending (so never repeated)
//     16 + B   u32       zlib crc32 of bytes 0 .. 16 + B - 1
//
// Keys and values are raw bytes (CR LF and NUL included). The file must be exactly 20 + B bytes long, so a
// torn or truncated file fails the length or checksum test; the entries are then parsed with every length
// checked against the bytes left, so even a file with a matching checksum cannot make the reader overrun.
//
// Beside it, settings.qvs.bak holds the generation before the current one, in the same format. A flush
// writes settings.qvs.tmp and syncs it, hard-links the current file as settings.qvs.bak.tmp and renames
// that over the backup, renames the temporary file over the current one, and syncs the directory. Killed
// at any step, the current file is whole (old or new) and the backup holds the previous or the current
// generation; the leftover temporary files hold nothing committed and are removed on the next start.
#include "engine/FileSettingsStore.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <cerrno>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <limits>

#include "engine/Log.h"

namespace engine {

namespace {

const char kTag[] = "settings";
const char kFileName[] = "settings.qvs";
const char kTempSuffix[] = ".tmp";
const char kBackupSuffix[] = ".bak";
const char kMagic[4] = {'Q', 'V', 'S', 'T'};
const uint32_t kVersion = 1;
const size_t kHeaderBytes = 16;
const size_t kChecksumBytes = 4;
// The records are a few kilobytes; anything this large is not a file we wrote.
const size_t kMaxFileBytes = 64u << 20;

void appendU32(std::string& out, const uint32_t value) {
    const char bytes[4] = {static_cast<char>(value >> 24), static_cast<char>(value >> 16),
                           static_cast<char>(value >> 8), static_cast<char>(value)};
    out.append(bytes, sizeof bytes);
}

uint32_t readU32(const unsigned char* bytes) {
    return (uint32_t{bytes[0]} << 24) | (uint32_t{bytes[1]} << 16) | (uint32_t{bytes[2]} << 8) | bytes[3];
}

uint32_t checksum(const unsigned char* bytes, const size_t count) {
    return static_cast<uint32_t>(crc32(crc32(0L, Z_NULL, 0), bytes, static_cast<uInt>(count)));
}

// Reads one length-prefixed field; false when the length runs past `end`.
bool readField(const unsigned char*& cursor, const unsigned char* const end, std::string& field) {
    if (end - cursor < 4) {
        return false;
    }
    const uint32_t length = readU32(cursor);
    cursor += 4;
    if (length > static_cast<size_t>(end - cursor)) {
        return false;
    }
    field.assign(reinterpret_cast<const char*>(cursor), length);
    cursor += length;
    return true;
}

// 0 on success, else the errno of the failure. A file that does not exist reads as ENOENT.
int readWholeFile(const std::string& path, std::string& out) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return errno;
    }
    out.clear();
    int error = 0;
    char buffer[64 * 1024];
    for (;;) {
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got < 0) {
            error = errno;
            break;
        }
        if (got == 0) {
            break;
        }
        if (out.size() + static_cast<size_t>(got) > kMaxFileBytes) {
            error = EFBIG;
            break;
        }
        out.append(buffer, static_cast<size_t>(got));
    }
    ::close(fd);
    return error;
}

bool writeAll(const int fd, const std::string& bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t wrote = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (wrote < 0 && errno == EINTR) {
            continue;
        }
        if (wrote <= 0) {
            return false;
        }
        done += static_cast<size_t>(wrote);
    }
    return true;
}

// Creates or truncates `path` with exactly `bytes` and syncs it; the failing step, or nullptr, with errno
// kept.
const char* writeSynced(const std::string& path, const std::string& bytes) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) {
        return "create";
    }
    const char* failed = !writeAll(fd, bytes) ? "write" : ::fsync(fd) != 0 ? "fsync" : nullptr;
    const int error = errno;
    if (::close(fd) != 0 && !failed) {
        return "close";
    }
    errno = error;
    return failed;
}

bool exists(const std::string& path) {
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0 || errno != ENOENT;
}

// Renames to `from`.bad-<seconds>[-n] without ever replacing an earlier such file; the new name or "".
std::string moveAside(const std::string& from) {
    const std::string base = from + ".bad-" + std::to_string(static_cast<long long>(std::time(nullptr)));
    for (int attempt = 1; attempt <= 1000; ++attempt) {
        const std::string candidate = attempt == 1 ? base : base + "-" + std::to_string(attempt);
        if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, candidate.c_str(), RENAME_NOREPLACE) == 0) {
            return candidate;
        }
        if (errno == EEXIST) {
            continue;
        }
        // File systems without no-replace renames: the check and the rename are then not one step, which
        // is acceptable for a file that only this program writes.
        if (errno == EINVAL || errno == ENOSYS) {
            if (exists(candidate)) {
                continue;
            }
            if (::rename(from.c_str(), candidate.c_str()) == 0) {
                return candidate;
            }
        }
        return "";
    }
    return "";
}

std::string joinPath(const std::string& directory, const char* name) {
    if (directory.empty()) {
        return name;
    }
    return directory.back() == '/' ? directory + name : directory + "/" + name;
}

}  // namespace

bool FileSettingsStore::serialize(const std::map<std::string, std::string>& values, std::string& out) {
    size_t bodyBytes = 0;
    for (const auto& entry : values) {
        bodyBytes += 8 + entry.first.size() + entry.second.size();
    }
    if (bodyBytes > kMaxFileBytes || values.size() > std::numeric_limits<uint32_t>::max()) {
        return false;
    }
    out.clear();
    out.reserve(kHeaderBytes + bodyBytes + kChecksumBytes);
    out.append(kMagic, sizeof kMagic);
    appendU32(out, kVersion);
    appendU32(out, static_cast<uint32_t>(values.size()));
    appendU32(out, static_cast<uint32_t>(bodyBytes));
    for (const auto& entry : values) {
        appendU32(out, static_cast<uint32_t>(entry.first.size()));
        out += entry.first;
        appendU32(out, static_cast<uint32_t>(entry.second.size()));
        out += entry.second;
    }
    appendU32(out, checksum(reinterpret_cast<const unsigned char*>(out.data()), out.size()));
    return true;
}

const char* FileSettingsStore::parse(const unsigned char* const bytes, const size_t size,
                                     std::map<std::string, std::string>& values) {
    if (size < kHeaderBytes + kChecksumBytes) {
        return "too short";
    }
    if (std::memcmp(bytes, kMagic, sizeof kMagic) != 0) {
        return "not a settings file";
    }
    if (readU32(bytes + 4) != kVersion) {
        return "unknown format version";
    }
    const uint32_t count = readU32(bytes + 8);
    const uint32_t bodyBytes = readU32(bytes + 12);
    if (bodyBytes != size - kHeaderBytes - kChecksumBytes) {
        return "length does not match the header";
    }
    if (checksum(bytes, size - kChecksumBytes) != readU32(bytes + size - kChecksumBytes)) {
        return "checksum mismatch";
    }
    std::map<std::string, std::string> parsed;
    const unsigned char* cursor = bytes + kHeaderBytes;
    const unsigned char* const end = cursor + bodyBytes;
    std::string key;
    std::string value;
    for (uint32_t i = 0; i < count; ++i) {
        if (!readField(cursor, end, key) || !readField(cursor, end, value)) {
            return "entry runs past the end";
        }
        if (!parsed.empty() && !(parsed.rbegin()->first < key)) {
            return "keys out of order";
        }
        parsed.emplace_hint(parsed.end(), std::move(key), std::move(value));
    }
    if (cursor != end) {
        return "bytes after the last entry";
    }
    values = std::move(parsed);
    return nullptr;
}

FileSettingsStore::FileSettingsStore(const std::string& directory)
    : directory_(directory.empty() ? "." : directory),
      path_(joinPath(directory_, kFileName)),
      backupPath_(path_ + kBackupSuffix) {
    std::error_code error;
    std::filesystem::create_directories(directory_, error);
    if (error) {
        Log::write(kTag, "cannot create the directory %s: %s", directory_.c_str(), error.message().c_str());
    }
    // Temporary files are only ever the remains of a flush that did not finish; they hold nothing committed.
    ::unlink((path_ + kTempSuffix).c_str());
    ::unlink((backupPath_ + kTempSuffix).c_str());

    std::string file;
    const int readError = readWholeFile(path_, file);
    if (readError == ENOENT || readError == ENOTDIR) {
        // No current file: a first launch, unless it was lost while its backup stayed.
        struct stat info {};
        if (::lstat(backupPath_.c_str(), &info) == 0) {
            recover(path_ + " is missing");
        }
        return;
    }
    const char* const problem =
        readError != 0 ? std::strerror(readError)
                       : parse(reinterpret_cast<const unsigned char*>(file.data()), file.size(), values_);
    if (problem == nullptr) {
        onDisk_ = std::move(file);
        return;
    }
    std::string what = path_ + " cannot be read (" + problem + ")";
    const std::string aside = moveAside(path_);
    what += aside.empty() ? std::string("; cannot be moved aside (") + std::strerror(errno) + ")"
                          : "; moved aside to " + aside;
    recover(what);
}

void FileSettingsStore::recover(const std::string& what) {
    std::string backup;
    const int readError = readWholeFile(backupPath_, backup);
    const char* const problem =
        readError == ENOENT ? "missing"
        : readError != 0
            ? std::strerror(readError)
            : parse(reinterpret_cast<const unsigned char*>(backup.data()), backup.size(), values_);
    if (problem == nullptr) {
        Log::write(kTag, "%s; loaded the previous generation from %s", what.c_str(), backupPath_.c_str());
    } else {
        Log::write(kTag, "%s; the previous generation %s is %s%s; starting empty", what.c_str(),
                   backupPath_.c_str(), readError == ENOENT ? "" : "unreadable: ", problem);
    }
    // The current file holds no good generation now, so the next flush writes it whatever its bytes, and
    // leaves the backup as it is.
    onDisk_.clear();
}

std::string FileSettingsStore::getString(const std::string& key, const std::string& fallback) const {
    const auto found = values_.find(key);
    return found == values_.end() ? fallback : found->second;
}

void FileSettingsStore::setString(const std::string& key, const std::string& value) {
    values_[key] = value;
}

void FileSettingsStore::keepPreviousGeneration() {
    if (onDisk_.empty()) {
        // Nothing good to keep: the backup stays the last good generation there was.
        return;
    }
    const std::string temp = backupPath_ + kTempSuffix;
    ::unlink(temp.c_str());
    // A link costs no copy; it is made only of a file that still holds what this store wrote, so that the
    // backup is always a good generation.
    std::string current;
    const bool intact = readWholeFile(path_, current) == 0 && current == onDisk_;
    const char* failed =
        intact && ::link(path_.c_str(), temp.c_str()) == 0 ? nullptr : writeSynced(temp, onDisk_);
    if (!failed && ::rename(temp.c_str(), backupPath_.c_str()) != 0) {
        failed = "rename";
    }
    const int error = errno;
    // Gone after a real rename. A rename onto a backup that already is the current file (a kill came between
    // the two renames of a flush) does nothing and leaves the link.
    ::unlink(temp.c_str());
    if (failed) {
        // The new generation still goes to disk: losing the backup is better than losing the change.
        Log::write(kTag, "flush of %s: cannot keep the previous generation in %s (%s: %s)", path_.c_str(),
                   backupPath_.c_str(), failed, std::strerror(error));
    }
}

void FileSettingsStore::failure(const char* format, ...) {
    char line[1024];
    va_list arguments;
    va_start(arguments, format);
    std::vsnprintf(line, sizeof line, format, arguments);
    va_end(arguments);
    if (line != lastFailure_) {
        Log::write(kTag, "%s", line);
        lastFailure_ = line;
    }
}

bool FileSettingsStore::flush() {
    std::string bytes;
    if (!serialize(values_, bytes)) {
        failure("flush of %s: the settings are too large", path_.c_str());
        return false;
    }
    // Records are saved whenever they might have changed (the life record on every frame of a second);
    // bytes already on disk cost nothing, and the backup keeps the generation before them.
    if (!onDisk_.empty() && bytes == onDisk_) {
        return true;
    }
    const std::string temp = path_ + kTempSuffix;
    const char* failed = writeSynced(temp, bytes);
    int error = errno;
    if (!failed) {
        keepPreviousGeneration();
        if (::rename(temp.c_str(), path_.c_str()) != 0) {
            failed = "rename";
            error = errno;
        }
    }
    if (failed) {
        ::unlink(temp.c_str());
        failure("flush of %s failed in %s: %s", path_.c_str(), failed, std::strerror(error));
        return false;
    }
    // Until the directory is synced the new file is not known to be durable, so a failure here leaves it
    // to be written again by the next flush.
    onDisk_.clear();
    // The renames are durable only once the directory itself is on disk.
    const int directoryFd = ::open(directory_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (directoryFd < 0 || ::fsync(directoryFd) != 0) {
        failure("flush of %s: cannot sync the directory: %s", path_.c_str(), std::strerror(errno));
        if (directoryFd >= 0) {
            ::close(directoryFd);
        }
        return false;
    }
    ::close(directoryFd);
    onDisk_ = std::move(bytes);
    // A failure after this success is news again.
    lastFailure_.clear();
    return true;
}

}  // namespace engine
