#include "Log.h"

#include <unistd.h>

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <ctime>
#include <vector>

namespace server {

namespace {

// "2026-11-01T08:30:05.123Z" and its terminating zero, with room for any year the compiler can imagine.
constexpr size_t kTimeLength = 64;

void formatTime(const std::chrono::system_clock::time_point when, char (&out)[kTimeLength]) {
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(when.time_since_epoch()).count();
    const std::time_t seconds = static_cast<std::time_t>(ms / 1000);
    std::tm utc = {};
    gmtime_r(&seconds, &utc);
    std::snprintf(out, sizeof out, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", utc.tm_year + 1900, utc.tm_mon + 1,
                  utc.tm_mday, utc.tm_hour, utc.tm_min, utc.tm_sec, static_cast<int>(ms % 1000));
}

}  // namespace

std::string logTime(const std::chrono::system_clock::time_point when) {
    char text[kTimeLength] = {};
    formatTime(when, text);
    return text;
}

void logLine(const char* format, ...) {
    char time[kTimeLength] = {};
    formatTime(std::chrono::system_clock::now(), time);
    // Most lines fit the buffer on the stack; a longer one is formatted again into one of its size.
    char stack[1024];
    std::vector<char> heap;
    char* line = stack;
    const int head = std::snprintf(stack, sizeof stack, "%s quarvel-server: ", time);
    va_list args;
    va_start(args, format);
    va_list again;
    va_copy(again, args);
    const int body = std::vsnprintf(stack + head, sizeof stack - static_cast<size_t>(head), format, args);
    va_end(args);
    size_t length = static_cast<size_t>(head) + static_cast<size_t>(body < 0 ? 0 : body);
    if (length + 1 >= sizeof stack) {
        heap.resize(length + 2);
        std::snprintf(heap.data(), heap.size(), "%s quarvel-server: ", time);
        std::vsnprintf(heap.data() + head, heap.size() - static_cast<size_t>(head), format, again);
        line = heap.data();
    }
    va_end(again);
    line[length++] = '\n';
    // One write for the whole line: a pipe takes it at once up to PIPE_BUF, and no other thread's line
    // goes between its pieces.
    for (size_t written = 0; written < length;) {
        const ssize_t n = write(STDERR_FILENO, line + written, length - written);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            return;
        }
        written += static_cast<size_t>(n);
    }
}

}  // namespace server
