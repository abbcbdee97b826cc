/*
 * Writes frame timings as CSV lines and reads such lines back. Times are seconds in memory and
 * milliseconds in the file, so write() multiplies by 1000 and parse() divides. header(), write()
 * and parse() share one order of seven columns and must change together.
 */
#include "host/FrameLog.h"

#include <cstdlib>
#include <string>
#include <vector>

FrameLog::~FrameLog() {
    if (file_) {
        std::fclose(file_);
    }
}

const char* FrameLog::header() {
    return "frame,whole_ms,update_ms,draw_ms,gl_wait_ms,draw_calls,screen";
}

bool FrameLog::open(const std::string& path) {
    file_ = std::fopen(path.c_str(), "w");
    if (!file_) {
        return false;
    }
    std::fprintf(file_, "%s\n", header());
    return true;
}

void FrameLog::write(const FrameRecord& r) {
    // Without an open file this does nothing, so a caller need not ask first.
    if (!file_) {
        return;
    }
    std::fprintf(file_, "%ld,%.4f,%.4f,%.4f,%.4f,%ld,%s\n", r.frame, r.whole * 1e3, r.update * 1e3,
                 r.draw * 1e3, r.glWait * 1e3, r.drawCalls, r.screen.c_str());
}

bool FrameLog::parse(const std::string& line, FrameRecord& record) {
    std::vector<std::string> field;
    size_t start = 0;
    for (size_t comma = line.find(','); comma != std::string::npos; comma = line.find(',', start)) {
        field.push_back(line.substr(start, comma - start));
        start = comma + 1;
    }
    // The last field has no comma after it. A comma inside the screen's name would make eight
    // fields, and the line would be refused.
    field.push_back(line.substr(start));
    if (field.size() != 7) {
        return false;
    }
    char* end = nullptr;
    // A number counts only if the conversion consumed its whole text, so this must run right after
    // the conversion that set `end`. Empty text needs its own test, because there `end` already
    // points at the terminator.
    const auto whole = [&end](const std::string& text) { return !text.empty() && *end == '\0'; };
    record.frame = std::strtol(field[0].c_str(), &end, 10);
    if (!whole(field[0])) {
        return false;
    }
    double* const times[4] = {&record.whole, &record.update, &record.draw, &record.glWait};
    for (int i = 0; i < 4; ++i) {
        *times[i] = std::strtod(field[i + 1].c_str(), &end) / 1e3;
        if (!whole(field[i + 1])) {
            return false;
        }
    }
    record.drawCalls = std::strtol(field[5].c_str(), &end, 10);
    if (!whole(field[5])) {
        return false;
    }
    record.screen = field[6];
    return true;
}
