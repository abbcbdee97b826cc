/*
 * Formats each entry into a stack buffer, then hands it to the one process-wide sink, or to stderr
 * while none is set.
 */
#include "engine/Log.h"

#include <cstdarg>
#include <cstdio>
#include <utility>

namespace engine {

namespace {

Log::Sink& sink() {
    static Log::Sink current;
    return current;
}

}  // namespace

void Log::write(const char* tag, const char* format, ...) {
    char line[4096];
    va_list args;
    va_start(args, format);
    // Longer text is cut to 4095 characters plus the terminator.
    std::vsnprintf(line, sizeof line, format, args);
    va_end(args);

    if (sink()) {
        sink()(tag, line);
    } else {
        std::fprintf(stderr, "[%s] %s\n", tag, line);
    }
}

void Log::setSink(Sink newSink) {
    sink() = std::move(newSink);
}

}  // namespace engine
