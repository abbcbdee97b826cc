// The window keeps its picture in a framebuffer of its own and draws each frame only where it changed, as
// the offscreen surface does. What it shows must be what a frame drawn whole shows: the same seeded game is
// played in the window with the renderer's shortcuts and without them, and offscreen, on the virtual clock
// so that the three play the same frames, and the screenshots of the same frames are compared, with
// RendererShortcutsTest's tolerance (a turned fragment's filtered texels may move a step or two).
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "XvfbServer.h"
#include "engine/PngDecoder.h"
#include "support/RunProgram.h"

namespace fs = std::filesystem;

namespace {

// Seed 7 on a first launch: the splash, the daily note, the menu, level 1 opening and in play with
// fragments flying, and the pause dialog over the round.
const long kFrames[] = {60, 150, 225, 370, 700, 1000};

std::string shotPath(const std::string& dir, long frame) {
    return dir + "/frame-" + std::to_string(frame) + ".png";
}

enum class Surface { Window, WindowPlain, Offscreen };

std::string play(const std::string& name, const Surface surface) {
    const std::string dir = std::string(QUARVEL_BINARY_DIR) + "/windowed-scratch/" + name;
    fs::remove_all(dir);
    fs::create_directories(dir);
    // The pause button.
    std::ofstream(dir + "/pause.txt") << "940 down 573 66\n943 up 573 66\n";
    std::vector<std::string> words = {QUARVEL_EXECUTABLE, "--size",   "640x960",         "--autoplay",
                                      "--seed",           "7",        "--date",          "2026-03-02",
                                      "--frames",         "1000",     "--no-preview",    "--data-dir",
                                      dir + "/data",      "--script", dir + "/pause.txt"};
    words.push_back(surface == Surface::Offscreen ? "--headless" : "--virtual-clock");
    if (surface == Surface::WindowPlain) {
        words.push_back("--plain-renderer");
    }
    for (const long frame : kFrames) {
        words.push_back("--screenshot");
        words.push_back(std::to_string(frame) + ":" + shotPath(dir, frame));
    }
    const runprogram::Outcome outcome = runprogram::run(words, {}, dir + "/output.txt");
    EXPECT_EQ(outcome.status, 0) << outcome.output;
    return dir;
}

struct Difference {
    int worst = 0;
    size_t differing = 0;
    size_t channels = 0;
};

Difference compare(const std::string& a, const std::string& b) {
    engine::Image left;
    engine::Image right;
    Difference d;
    EXPECT_TRUE(engine::PngDecoder::decodeFile(a, left)) << a;
    EXPECT_TRUE(engine::PngDecoder::decodeFile(b, right)) << b;
    EXPECT_EQ(left.width, right.width);
    EXPECT_EQ(left.height, right.height);
    if (left.pixels.size() != right.pixels.size()) {
        ADD_FAILURE() << a << " and " << b << " differ in size";
        return d;
    }
    d.channels = left.pixels.size();
    for (size_t i = 0; i < left.pixels.size(); ++i) {
        const int step = std::abs(static_cast<int>(left.pixels[i]) - static_cast<int>(right.pixels[i]));
        d.worst = std::max(d.worst, step);
        d.differing += step != 0;
    }
    return d;
}

}  // namespace

TEST(WindowShortcuts, TheKeptWindowShowsWhatAFrameDrawnWholeShows) {
    const std::string& error = windowed_test::XvfbServer::startError();
    ASSERT_TRUE(error.empty()) << error;
    const std::string window = play("shortcuts-window", Surface::Window);
    const std::string plain = play("shortcuts-window-plain", Surface::WindowPlain);
    const std::string offscreen = play("shortcuts-offscreen", Surface::Offscreen);
    for (const long frame : kFrames) {
        SCOPED_TRACE("frame " + std::to_string(frame));
        for (const std::string& other : {plain, offscreen}) {
            SCOPED_TRACE(other);
            const Difference d = compare(shotPath(window, frame), shotPath(other, frame));
            EXPECT_LE(d.worst, 2);
            EXPECT_LE(d.differing, d.channels / 1000);
        }
    }
}
