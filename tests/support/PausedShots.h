// What a run shows around a spell in the background: the frame before, the paused frame as it appears and
// a while later, and the frame after coming back. The paused frame is the one before, dimmed, with the word
// on a band across the middle; it stays as it is while paused, and goes on return.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "engine/PngDecoder.h"
#include "host/PausedFrame.h"

namespace pausedshots {

// For a first launch: the daily note waits from about frame 140 for a tap.
inline std::string script(const std::string& dir) {
    return "190 screenshot " + dir + "/before.png\n200 background\n201 screenshot " + dir +
           "/paused.png\n230 screenshot " + dir + "/paused-later.png\n240 foreground\n242 screenshot " + dir +
           "/after.png\n";
}

inline void check(const std::string& dir) {
    engine::Image before;
    engine::Image paused;
    engine::Image later;
    engine::Image after;
    ASSERT_TRUE(engine::PngDecoder::decodeFile(dir + "/before.png", before));
    ASSERT_TRUE(engine::PngDecoder::decodeFile(dir + "/paused.png", paused));
    ASSERT_TRUE(engine::PngDecoder::decodeFile(dir + "/paused-later.png", later));
    ASSERT_TRUE(engine::PngDecoder::decodeFile(dir + "/after.png", after));
    for (const engine::Image* image : {&paused, &later, &after}) {
        ASSERT_EQ(image->width, before.width);
        ASSERT_EQ(image->height, before.height);
        ASSERT_EQ(image->pixels.size(), before.pixels.size());
    }
    EXPECT_EQ(paused.pixels, later.pixels) << "the paused frame stays as it is";

    // The band with the word lies across the middle, a twelfth of the height each way at most.
    const size_t rowBytes = before.pixels.size() / static_cast<size_t>(before.height);
    const int bandTop = before.height / 2 - before.height / 12;
    const int bandBottom = before.height / 2 + before.height / 12;
    size_t outside = 0;
    size_t notDimmed = 0;
    int brightestInBand = 0;
    long afterDifference = 0;
    const auto channels = static_cast<size_t>(before.bytesPerPixel());
    for (size_t i = 0; i < before.pixels.size(); ++i) {
        if (channels == 4 && i % 4 == 3) {
            continue;  // alpha, opaque throughout
        }
        const int row = static_cast<int>(i / rowBytes);
        const int was = before.pixels[i];
        const int now = paused.pixels[i];
        afterDifference += std::abs(static_cast<int>(after.pixels[i]) - was);
        if (row >= bandTop && row <= bandBottom) {
            brightestInBand = std::max(brightestInBand, now);
            continue;
        }
        ++outside;
        notDimmed += std::abs(now - was * PausedFrame::DIM / 256) > 3 ? 1 : 0;
    }
    EXPECT_LE(notDimmed, outside / 1000) << "outside the band, the frame before dimmed";
    EXPECT_GE(brightestInBand, 200) << "the word, light on the band";
    // Back in the foreground the game goes on from where it stood.
    EXPECT_LE(afterDifference / static_cast<long>(before.pixels.size()), 2);
}

}  // namespace pausedshots
