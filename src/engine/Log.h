// The engine's log: one tagged line per entry, of two kinds. Warnings and errors reach stderr wherever the
// game runs; information (requests sent, bridge calls, the window opened) reaches it too until the host
// opens a log file, and then only the file unless the host asks for both. Tests capture it with a sink.
#pragma once

#include <functional>
#include <string>

namespace engine {

class Log {
public:
    using Sink = std::function<void(const std::string& tag, const std::string& line)>;

    // A warning or an error: what a player or a developer should hear of. printf-style; cut at 4 KiB.
    static void write(const char* tag, const char* format, ...) __attribute__((format(printf, 2, 3)));
    // Information: a trace of the game's ordinary work.
    static void info(const char* tag, const char* format, ...) __attribute__((format(printf, 2, 3)));

    // Replaces where entries of both kinds go; an empty sink restores stderr and the log file.
    static void setSink(Sink sink);

    // Every entry also goes to the file at `path`, after the time of day and I or W for its kind;
    // information stays off stderr unless `infoOnTerminal`. The file a run left there before moves to
    // PATH.1 and this run's starts empty; one that outgrows kMaxFileBytes moves the same way, so the two
    // never hold more than twice that. False with why when the file cannot be made: stderr then keeps all.
    static bool openFile(const std::string& path, bool infoOnTerminal, std::string& error);
    // Ends the file; information reaches stderr again.
    static void closeFile();

    static constexpr long kMaxFileBytes = 1L << 20;
};

}  // namespace engine
