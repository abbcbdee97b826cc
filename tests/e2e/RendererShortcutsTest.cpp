// The renderer's shortcuts (GraphicsGL::Tuning) change what it costs to draw a frame, not what the frame
// shows: the same seeded game is played twice, with them and with --plain-renderer, and the screenshots of
// the same frames are compared. Both runs use the same driver on the same machine, so whatever differs is
// the shortcuts' doing, and no reference picture has to be kept.
//
// The tolerance: a channel may differ by at most 2, in at most 1 of 1000 channels. Pictures that share a
// page of another size are sampled at coordinates that differ in their last bits, which moves a turned or
// scaled fragment's filtered texels by a step or two; every pixel drawn 1:1 stays exactly as it was.
#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "RunKit.h"
#include "engine/PngDecoder.h"

namespace {

// Seed 7 on a first launch: the splash, the daily note, the menu, the panel opening on level 1, its first
// hint glowing, the round in play with fragments flying, the bonus line, and the pause dialog.
const long kFrames[] = {1, 60, 150, 225, 300, 370, 700, 1000, 1900, 2000};

std::string shotPath(const std::string& dir, long frame) {
    return dir + "/frame-" + std::to_string(frame) + ".png";
}

void play(const std::string& dir, bool plain) {
    std::ofstream(dir + "/pause.txt") << "940 down 573 66\n943 up 573 66\n";
    std::vector<std::string> words = {"--headless", "--autoplay",  "--seed",   "7",
                                      "--date",     "2026-03-02",  "--frames", "2000",
                                      "--data-dir", dir + "/data", "--script", dir + "/pause.txt"};
    for (const long frame : kFrames) {
        words.push_back("--screenshot");
        words.push_back(std::to_string(frame) + ":" + shotPath(dir, frame));
    }
    if (plain) {
        words.push_back("--plain-renderer");
    }
    ASSERT_EQ(runkit::runQuarvel(words, dir), 0);
}

}  // namespace

TEST(RendererShortcuts, LeaveEveryScreenAsThePlainRendererDrawsIt) {
    const std::string tuned = runkit::scratch("shortcuts-tuned");
    const std::string plain = runkit::scratch("shortcuts-plain");
    play(tuned, false);
    play(plain, true);
    for (const long frame : kFrames) {
        SCOPED_TRACE("frame " + std::to_string(frame));
        engine::Image a;
        engine::Image b;
        ASSERT_TRUE(engine::PngDecoder::decodeFile(shotPath(tuned, frame), a));
        ASSERT_TRUE(engine::PngDecoder::decodeFile(shotPath(plain, frame), b));
        ASSERT_EQ(a.width, b.width);
        ASSERT_EQ(a.height, b.height);
        ASSERT_EQ(a.pixels.size(), b.pixels.size());
        int worst = 0;
        size_t differing = 0;
        for (size_t i = 0; i < a.pixels.size(); ++i) {
            const int step = std::abs(static_cast<int>(a.pixels[i]) - static_cast<int>(b.pixels[i]));
            worst = std::max(worst, step);
            differing += step != 0;
        }
        EXPECT_LE(worst, 2);
        EXPECT_LE(differing, a.pixels.size() / 1000);
    }
}
