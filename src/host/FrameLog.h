// The host's frame log (--frame-log FILE): one CSV line per frame with where its time went, so that a
// whole game can be read back as per-screen percentiles (make bench) or checked for its draw calls (tests).
#pragma once

#include <cstdio>
#include <string>

struct FrameRecord {
    long frame = 0;
    // Seconds: the whole frame's work, the layer stack's update, its drawing, and the wait for the GL to
    // finish what the drawing queued.
    double whole = 0.0;
    double update = 0.0;
    double draw = 0.0;
    double glWait = 0.0;
    long drawCalls = 0;
    std::string screen;
};

class FrameLog {
public:
    FrameLog() = default;
    ~FrameLog();
    FrameLog(const FrameLog&) = delete;
    FrameLog& operator=(const FrameLog&) = delete;

    // Creates or truncates the file and writes the header line; false when it cannot be written.
    bool open(const std::string& path);
    bool isOpen() const { return file_ != nullptr; }
    void write(const FrameRecord& record);

    // The columns, in order, as the header names them.
    static const char* header();
    // Reads one line written by write(); false for the header or a malformed line.
    static bool parse(const std::string& line, FrameRecord& record);

private:
    std::FILE* file_ = nullptr;
};
