#include "Log.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <vector>

namespace server {

namespace {

// "2026-11-01T08:30:05.123Z" and its terminating zero, with room for any year the compiler can imagine.
constexpr size_t kTimeLength = 64;

void formatTime(const std::chrono::system_clock::time_point when, char (&out)[kTimeLength]) {
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(when.time_since_epoch()).count();
    const std::time_t seconds = static_cast<std::time_t>(ms / 1000);
    // The date and time of the second, made once a second per thread: formatting them was nearly half
    // of a request line's cost.
    thread_local std::time_t second = -1;
    thread_local char prefix[kTimeLength] = {};
    thread_local size_t length = 0;
    if (seconds != second) {
        std::tm utc = {};
        gmtime_r(&seconds, &utc);
        const int n =
            std::snprintf(prefix, sizeof prefix, "%04d-%02d-%02dT%02d:%02d:%02d", utc.tm_year + 1900,
                          utc.tm_mon + 1, utc.tm_mday, utc.tm_hour, utc.tm_min, utc.tm_sec);
        length = n > 0 ? std::min(static_cast<size_t>(n), sizeof prefix - 6) : 0;
        second = seconds;
    }
    const int milli = static_cast<int>(ms % 1000);
    std::memcpy(out, prefix, length);
    out[length] = '.';
    out[length + 1] = static_cast<char>('0' + milli / 100);
    out[length + 2] = static_cast<char>('0' + milli / 10 % 10);
    out[length + 3] = static_cast<char>('0' + milli % 10);
    out[length + 4] = 'Z';
    out[length + 5] = '\0';
}

}  // namespace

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
