// Reads a frame log (quarvel --frame-log) and prints, per top screen in order of first appearance, the
// frame time's p50, p99 and max, the same for the GL wait, and the most draw calls of one frame; then the
// first frame and the frames over the 60 Hz budget. Percentiles are nearest-rank over that screen's frames.
// With --compare SCREEN [LABEL=]REFERENCE.csv [LABEL=]OTHER.csv...: that screen's frame p50, p99 and max in
// each log, and each log's against the first's (the same seed played on other surfaces or renderers).
#include <algorithm>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "host/FrameLog.h"

namespace {

// In seconds, like the times of a FrameRecord, and compared with them before any scaling to
// milliseconds. The 16.7 ms in the last printed line is separate text and has to change with it.
constexpr double kBudget = 1.0 / 60.0;

// The vectors grow together, one entry per frame in log order, so the size of any one is the
// screen's frame count. Times are in milliseconds.
struct Screen {
    std::string name;
    std::vector<double> whole;
    std::vector<double> glWait;
    std::vector<double> cpu;
    long maxCalls = 0;
    std::vector<long> calls;
};

// Takes a copy, so sorting leaves the caller's samples in log order. p runs from 0 to 1 and is
// scaled to the last index, then rounded: of 10 values, 0.5 gives index 5 and 0.99 gives index 9,
// the maximum.
double rank(std::vector<double> values, double p) {
    if (values.empty()) {
        return 0.0;
    }
    std::sort(values.begin(), values.end());
    const size_t at = static_cast<size_t>(p * static_cast<double>(values.size() - 1) + 0.5);
    return values[std::min(at, values.size() - 1)];
}

// Every frame of the log, and the frames of each top screen in order of first appearance; false when the
// file cannot be read or holds no frame.
bool readLog(const char* path, std::vector<FrameRecord>& all, std::vector<Screen>& screens) {
    std::ifstream in(path);
    if (!in) {
        std::fprintf(stderr, "frame_report: cannot read %s\n", path);
        return false;
    }
    std::string line;
    while (std::getline(in, line)) {
        FrameRecord r;
        if (!FrameLog::parse(line, r)) {
            continue;
        }
        all.push_back(r);
        auto found = std::find_if(screens.begin(), screens.end(),
                                  [&r](const Screen& s) { return s.name == r.screen; });
        if (found == screens.end()) {
            screens.push_back(Screen{r.screen, {}, {}, {}, 0, {}});
            found = screens.end() - 1;
        }
        found->whole.push_back(r.whole * 1e3);
        found->glWait.push_back(r.glWait * 1e3);
        found->cpu.push_back((r.update + r.draw) * 1e3);
        found->calls.push_back(r.drawCalls);
        found->maxCalls = std::max(found->maxCalls, r.drawCalls);
    }
    if (all.empty()) {
        std::fprintf(stderr, "frame_report: no frames in %s\n", path);
        return false;
    }
    return true;
}

int compare(const std::string& name, const int count, char** paths) {
    double reference[3] = {0.0, 0.0, 0.0};
    std::printf(
        "| %s frames of | frames | p50 ms | p99 ms | max ms | p50 / first | p99 / first | max / first |\n",
        name.c_str());
    std::printf("|---|---|---|---|---|---|---|---|\n");
    for (int i = 0; i < count; ++i) {
        const std::string word = paths[i];
        const size_t equals = word.find('=');
        const std::string label = equals == std::string::npos ? word : word.substr(0, equals);
        const std::string path = equals == std::string::npos ? word : word.substr(equals + 1);
        std::vector<FrameRecord> all;
        std::vector<Screen> screens;
        if (!readLog(path.c_str(), all, screens)) {
            return 1;
        }
        const auto found =
            std::find_if(screens.begin(), screens.end(), [&name](const Screen& s) { return s.name == name; });
        if (found == screens.end()) {
            std::fprintf(stderr, "frame_report: no %s frames in %s\n", name.c_str(), path.c_str());
            return 1;
        }
        const double figures[3] = {rank(found->whole, 0.5), rank(found->whole, 0.99),
                                   rank(found->whole, 1.0)};
        if (i == 0) {
            std::copy(figures, figures + 3, reference);
        }
        std::printf("| %s | %zu | %.2f | %.2f | %.2f | %.2fx | %.2fx | %.2fx |\n", label.c_str(),
                    found->whole.size(), figures[0], figures[1], figures[2], figures[0] / reference[0],
                    figures[1] / reference[1], figures[2] / reference[2]);
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc >= 5 && std::string(argv[1]) == "--compare") {
        return compare(argv[2], argc - 3, argv + 3);
    }
    if (argc != 2) {
        std::fprintf(stderr,
                     "usage: frame_report FRAME_LOG.csv\n"
                     "       frame_report --compare SCREEN REFERENCE.csv OTHER.csv...\n");
        return 2;
    }
    std::vector<Screen> screens;
    std::vector<FrameRecord> all;
    if (!readLog(argv[1], all, screens)) {
        return 1;
    }
    std::printf("%-10s %7s | %21s | %21s | %13s | %11s\n", "screen", "frames", "frame ms p50/p99/max",
                "GL wait ms p50/p99/max", "cpu ms p50/max", "calls p50/max");
    for (const Screen& s : screens) {
        std::vector<double> calls(s.calls.begin(), s.calls.end());
        std::printf("%-10s %7zu | %6.2f %6.2f %7.2f | %6.2f %6.2f %7.2f | %6.2f %6.2f | %5.0f %5ld\n",
                    s.name.c_str(), s.whole.size(), rank(s.whole, 0.5), rank(s.whole, 0.99),
                    rank(s.whole, 1.0), rank(s.glWait, 0.5), rank(s.glWait, 0.99), rank(s.glWait, 1.0),
                    rank(s.cpu, 0.5), rank(s.cpu, 1.0), rank(calls, 0.5), s.maxCalls);
    }
    long over = 0;
    const FrameRecord* worst = nullptr;
    for (size_t i = 1; i < all.size(); ++i) {
        if (all[i].whole > kBudget) {
            ++over;
        }
        if (!worst || all[i].whole > worst->whole) {
            worst = &all[i];
        }
    }
    std::printf(
        "first frame %.2f ms; after it, %ld of %zu frames over 16.7 ms, the worst %.2f ms (frame %ld, %s)\n",
        all[0].whole * 1e3, over, all.size() - 1, worst ? worst->whole * 1e3 : 0.0, worst ? worst->frame : 0L,
        worst ? worst->screen.c_str() : "");
    return 0;
}
