// The engine's log: one line per entry with a tag. Backends write it to stderr; tests capture it.
#pragma once

#include <functional>
#include <string>

namespace engine {

class Log {
public:
    using Sink = std::function<void(const std::string& tag, const std::string& line)>;

    // printf-style; the line is cut at 4 KiB.
    static void write(const char* tag, const char* format, ...) __attribute__((format(printf, 2, 3)));

    // Replaces where entries go; an empty sink restores stderr.
    static void setSink(Sink sink);
};

}  // namespace engine
