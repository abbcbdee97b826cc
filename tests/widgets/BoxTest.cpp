// The frame drawn into the headless surface and read back: how much of the score bar's track is filled,
// its colours and the fade between them, and the pause button lighting the lamp.
#include "widgets/Box.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/Backend.h"
#include "game/GameKit.h"
#include "game/ScoreSensor.h"
#include "game/SensorControl.h"
#include "sprite/FSprite.h"
#include "support/ReadBack.h"

namespace {

using readback::Rgba;

constexpr int kX = gamekit::kWidth / 2;
constexpr int kY = gamekit::kHeight / 2;
// The track: 306 x 60 from (X - 153, Y + 350).
constexpr int kBarLeft = kX - 153;
constexpr int kBarBottom = kY + 350;
// A row of the bar above its tick marks (those stand from 10 to 40 units up).
constexpr int kFillRow = kBarBottom + 50;
constexpr int kTickRow = kBarBottom + 25;

const Rgba kTrack{234, 229, 210};
const Rgba kRust{169, 76, 40};
const Rgba kGreen{65, 147, 51};
const Rgba kWhite{255, 255, 255};

bool near(const Rgba a, const Rgba b, const int tolerance = 2) {
    return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance &&
           std::abs(a.b - b.b) <= tolerance;
}

// `top` at opacity `alpha` (0..255) over `under`, as the ordinary transparency blends it.
Rgba over(const Rgba top, const Rgba under, const int alpha) {
    const float a = static_cast<float>(std::min(alpha, 255)) / 255.0f;
    const auto mix = [a](const int t, const int u) {
        return static_cast<int>(t * a + u * (1.0f - a) + 0.5f);
    };
    return {mix(top.r, under.r), mix(top.g, under.g), mix(top.b, under.b)};
}

Rgba rgba(const Box::Color c) {
    return {c.r, c.g, c.b};
}

class BoxTest : public gamekit::GameTest {
protected:
    // A frame on a round stand-in, as every screen carries it.
    Box* addFrame() {
        auto* const round = new gamekit::TestRound;
        Scene::addLayer(round);
        auto* const box = new Box;
        round->addBackChild(box);
        return box;
    }

    static FSprite* lamp() { return SpriteList::getMenuSprite("led"); }
};

// The bar is filled from its left end over the rate's share of the 306 units; a rate above 1 fills the
// track and no more.
TEST_F(BoxTest, BarFillsTheRatesShareOfTheTrack) {
    Box* const box = addFrame();
    struct Case {
        float rate;
        int filled;
    };
    for (const Case c : {Case{0.0f, 0}, {0.5f, 153}, {1.0f, 306}, {0.333f, 101}, {1.2f, 306}}) {
        SCOPED_TRACE(c.rate);
        box->setBarRate(c.rate);
        frame();
        int firstFill = -1;
        int fills = 0;
        int tracks = 0;
        for (int x = kBarLeft - 20; x < kBarLeft + 400; ++x) {
            const Rgba p = readback::pixel(x, kFillRow);
            if (near(p, kRust)) {
                firstFill = firstFill < 0 ? x : firstFill;
                ++fills;
            } else if (near(p, kTrack)) {
                ++tracks;
            }
        }
        EXPECT_EQ(fills, c.filled);
        if (c.filled > 0) {
            EXPECT_EQ(firstFill, kBarLeft);
        }
        EXPECT_EQ(tracks, std::max(0, 306 - c.filled));
    }
}

// Past the target the score goes on and so does the rate, but the bar stays inside its track: at twice the
// target it is drawn exactly as at the target itself, green from end to end and nothing beside it.
TEST_F(BoxTest, BarPastTheTargetLooksFullAndStaysInItsTrack) {
    Box* const box = addFrame();
    registerEvents(1, 0);
    // The rows of the track and twenty more above and below it, across the whole screen.
    const auto barRows = [] { return readback::area(0, kBarBottom - 20, gamekit::kWidth, Box::BAR_H + 40); };
    // Level 1's target is 1000; the fade to green takes 26 frames.
    SensorControl::activeSencor(new ScoreSensor(0, 0, 1000));
    frame(30);
    const std::vector<unsigned char> atTarget = barRows();
    SensorControl::activeSencor(new ScoreSensor(0, 0, 1000));
    EXPECT_FLOAT_EQ(box->getBarRate(), 2.0f) << "the rate itself is not capped";
    frame(30);
    EXPECT_EQ(readback::differing(barRows(), atTarget), 0u);
    int green = 0;
    for (int x = 0; x < gamekit::kWidth; ++x) {
        const bool inTrack = x >= kBarLeft && x < kBarLeft + Box::BAR_W;
        const Rgba p = readback::pixel(x, kFillRow);
        EXPECT_EQ(near(p, kGreen), inTrack) << "x " << x << ": " << p;
        green += near(p, kGreen) ? 1 : 0;
    }
    EXPECT_EQ(green, Box::BAR_W);

    const std::string shots = std::string(QUARVEL_BINARY_DIR) + "/screenshots";
    std::filesystem::create_directories(shots);
    GraphicsGL::flush();
    EXPECT_TRUE(
        engine::writeScreenshot(shots + "/hud-bar-twice-target.png", gamekit::kWidth, gamekit::kHeight));
}

// A change of colour fades the fill in over 26 frames in steps of 10 of opacity; only then is the new colour
// the bar's own, which the tick marks on the empty part of the track show. A body colour applies at once.
TEST_F(BoxTest, BarFadesToItsTargetColourThenKeepsIt) {
    Box* const box = addFrame();
    box->setBarRate(0.5f);
    // The tick at 0.7 of the track lies on its empty part.
    const int tickX = kBarLeft + 214;
    box->setTargetColor(2);
    for (int drawn = 0; drawn < 32; ++drawn) {
        SCOPED_TRACE(drawn);
        frame();
        const Rgba fill = readback::pixel(kBarLeft + 40, kFillRow);
        EXPECT_TRUE(near(fill, over(kGreen, kRust, 10 * drawn))) << fill;
        const Rgba body = drawn <= 26 ? kRust : kGreen;
        const Rgba tick = readback::pixel(tickX, kTickRow);
        EXPECT_TRUE(near(tick, over(kWhite, body, 40))) << tick;
    }

    struct Case {
        int index;
        Rgba color;
    };
    for (const Case c : {Case{1, kRust},
                         {2, kGreen},
                         {3, {108, 153, 179}},
                         {4, {177, 162, 36}},
                         {5, {134, 71, 173}},
                         {6, {207, 85, 189}},
                         {7, {225, 149, 53}},
                         {8, {45, 171, 162}},
                         {0, {0, 0, 0}},
                         {9, {0, 0, 0}}}) {
        SCOPED_TRACE(c.index);
        EXPECT_EQ(rgba(Box::colorOf(c.index)), c.color);
        box->setBodyColor(c.index);
        frame();
        const Rgba fill = readback::pixel(kBarLeft + 40, kFillRow);
        EXPECT_TRUE(near(fill, c.color, 1)) << fill;
        const Rgba tick = readback::pixel(tickX, kTickRow);
        EXPECT_TRUE(near(tick, over(kWhite, c.color, 40))) << tick;
    }
}

// Lifting a finger over the pause button lights the lamp, wherever the touch began; a tap elsewhere, or a
// press that is lifted off the button, does not.
TEST_F(BoxTest, PauseButtonLightsTheLamp) {
    addFrame();
    const float buttonX = kX + 253;
    const float buttonY = kY - 414;
    struct Case {
        const char* what;
        float downX, downY, upX, upY;
        const char* motion;
    };
    for (const Case c : {Case{"tap on the button", buttonX, buttonY, buttonX, buttonY, "on"},
                         {"slid onto the button", kX, kY, buttonX + 10, buttonY - 10, "on"},
                         {"tap elsewhere", kX, kY, kX, kY, "off"},
                         {"lifted off the button", buttonX, buttonY, buttonX - 120, buttonY, "off"}}) {
        SCOPED_TRACE(c.what);
        frame(120);
        ASSERT_EQ(lamp()->getMotion(), "off");
        Scene::touchDown(c.downX, c.downY);
        frame();
        Scene::touchMove(c.upX, c.upY);
        Scene::touchUp(c.upX, c.upY);
        EXPECT_EQ(lamp()->getMotion(), c.motion);
    }
}

}  // namespace
