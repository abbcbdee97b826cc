#include "engine/Log.h"

#include <fcntl.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <utility>

namespace engine {

namespace {

enum class Kind { Info, Warning };

Log::Sink& sink() {
    static Log::Sink current;
    return current;
}

// The log file and what it has taken; entries come from the game's thread and the network worker alike.
struct LogFile {
    std::mutex mutex;
    std::FILE* file = nullptr;
    std::string path;
    long bytes = 0;
    bool infoOnTerminal = true;
};

LogFile& logFile() {
    static LogFile state;
    return state;
}

// The file before moves aside to PATH.1 (replacing the one before it) and an empty one takes its place, for
// this user alone: it tells what the player did and which servers the game spoke to.
bool startFile(LogFile& state, std::string& error) {
    const std::string previous = state.path + ".1";
    if (std::rename(state.path.c_str(), previous.c_str()) != 0 && errno != ENOENT) {
        error = "cannot move " + state.path + " to " + previous + ": " + std::strerror(errno);
        return false;
    }
    const int fd = ::open(state.path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) {
        error = "cannot create " + state.path + ": " + std::strerror(errno);
        return false;
    }
    state.file = ::fdopen(fd, "w");
    if (!state.file) {
        error = "cannot write " + state.path + ": " + std::strerror(errno);
        ::close(fd);
        return false;
    }
    state.bytes = 0;
    return true;
}

void toFile(LogFile& state, const Kind kind, const char* tag, const char* line) {
    timespec now = {};
    clock_gettime(CLOCK_REALTIME, &now);
    tm local = {};
    localtime_r(&now.tv_sec, &local);
    char entry[4200];
    const int length =
        std::snprintf(entry, sizeof entry, "%02d:%02d:%02d.%03ld %c [%s] %s\n", local.tm_hour, local.tm_min,
                      local.tm_sec, now.tv_nsec / 1000000L, kind == Kind::Warning ? 'W' : 'I', tag, line);
    if (length <= 0) {
        return;
    }
    // A tag long enough to cut the entry still leaves it one line.
    const long size = std::min(static_cast<long>(length), static_cast<long>(sizeof entry) - 1);
    entry[size - 1] = '\n';
    if (state.bytes > 0 && state.bytes + size > Log::kMaxFileBytes) {
        std::fclose(state.file);
        state.file = nullptr;
        std::string error;
        if (!startFile(state, error)) {
            std::fprintf(stderr, "[log] %s; the log goes on here\n", error.c_str());
            state.infoOnTerminal = true;
            return;
        }
    }
    // Each entry is out of the process when written: the lines before a crash are the ones that matter.
    std::fwrite(entry, 1, static_cast<size_t>(size), state.file);
    std::fflush(state.file);
    state.bytes += size;
}

void emit(const Kind kind, const char* tag, const char* format, va_list args) {
    char line[4096];
    std::vsnprintf(line, sizeof line, format, args);
    if (sink()) {
        sink()(tag, line);
        return;
    }
    LogFile& state = logFile();
    const std::lock_guard<std::mutex> lock(state.mutex);
    if (state.file) {
        toFile(state, kind, tag, line);
    }
    if (kind == Kind::Warning || !state.file || state.infoOnTerminal) {
        std::fprintf(stderr, "[%s] %s\n", tag, line);
    }
}

}  // namespace

void Log::write(const char* tag, const char* format, ...) {
    va_list args;
    va_start(args, format);
    emit(Kind::Warning, tag, format, args);
    va_end(args);
}

void Log::info(const char* tag, const char* format, ...) {
    va_list args;
    va_start(args, format);
    emit(Kind::Info, tag, format, args);
    va_end(args);
}

void Log::setSink(Sink newSink) {
    sink() = std::move(newSink);
}

bool Log::openFile(const std::string& path, const bool infoOnTerminal, std::string& error) {
    closeFile();
    LogFile& state = logFile();
    const std::lock_guard<std::mutex> lock(state.mutex);
    state.path = path;
    if (!startFile(state, error)) {
        state.file = nullptr;
        return false;
    }
    state.infoOnTerminal = infoOnTerminal;
    return true;
}

void Log::closeFile() {
    LogFile& state = logFile();
    const std::lock_guard<std::mutex> lock(state.mutex);
    if (state.file) {
        std::fclose(state.file);
        state.file = nullptr;
    }
    state.infoOnTerminal = true;
}

}  // namespace engine
