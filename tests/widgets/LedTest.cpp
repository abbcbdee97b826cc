// The lamp on a frame, played on the virtual clock: a light or a flash plays once and falls back to "off",
// and after ten quiet seconds the lamp flashes by itself, drawing random numbers only then.
#include "widgets/Led.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/GameKit.h"
#include "sprite/FSprite.h"
#include "support/SpritePlay.h"
#include "widgets/Box.h"

namespace {

class LedTest : public gamekit::GameTest {
protected:
    // A frame (and so a lamp) on a round stand-in.
    void addFrame() {
        auto* const round = new gamekit::TestRound;
        Scene::addLayer(round);
        round->addBackChild(new Box);
    }

    static FSprite* lamp() { return SpriteList::getMenuSprite("led"); }
};

// Lit from outside through the lamp of the first frame on the stack, each motion shows all but its last
// frame (which already counts as its end) and the lamp is "off" again.
TEST_F(LedTest, LightAndFlashPlayOnceThenFallBackToOff) {
    GameControl::OnLed();
    GameControl::OnFlashLed();  // no lamp on the stack: nothing happens
    addFrame();
    ASSERT_NE(Scene::getLayer(Led::TYPE), nullptr);
    struct Case {
        void (*light)();
        const char* motion;
    };
    for (const Case c : {Case{&GameControl::OnLed, "on"}, {&GameControl::OnFlashLed, "flash"}}) {
        SCOPED_TRACE(c.motion);
        FSprite copy(lamp()->getSpriteSoul());
        const int length = spriteplay::length(&copy, c.motion);
        ASSERT_GT(length, 2);
        frame();
        ASSERT_EQ(lamp()->getMotion(), "off");
        c.light();
        for (int drawn = 0; drawn < length - 2; ++drawn) {
            frame();
            ASSERT_EQ(lamp()->getMotion(), c.motion) << "after " << drawn + 1 << " of " << length;
        }
        frame();
        EXPECT_EQ(lamp()->getMotion(), "off");
        frame(5);
        EXPECT_EQ(lamp()->getMotion(), "off");
    }
}

// For ten seconds after it is set up, and for ten after each random flash, the lamp draws no random number;
// then it draws one a frame and flashes on the first that is above 80.
TEST_F(LedTest, FlashesByItselfAfterTenQuietSeconds) {
    // The numbers the lamp will draw, from the generator as the fixture seeded it.
    std::vector<int> draws;
    for (int i = 0; i < 200; ++i) {
        draws.push_back(Util::getRandom(100));
    }
    Util::seedRandom(1);
    Util::randomIndex = 0;

    addFrame();
    float quietSince = SystemTime::stime();
    size_t drawsSoFar = 0;
    int flashes = 0;
    std::string previous = lamp()->getMotion();
    for (int f = 0; f < 1500 && flashes < 2; ++f) {
        const float before = SystemTime::stime();
        frame();
        const size_t drawn = static_cast<size_t>(Util::randomIndex);
        const bool flashed = lamp()->getMotion() == "flash" && previous != "flash";
        previous = lamp()->getMotion();
        if (before - quietSince < 10.0f) {
            ASSERT_EQ(drawn, drawsSoFar)
                << "a number drawn " << before - quietSince << " s after the last flash";
            ASSERT_FALSE(flashed);
            continue;
        }
        ASSERT_EQ(drawn, drawsSoFar + 1) << "one number a frame once the lamp has been quiet";
        ASSERT_LT(drawsSoFar, draws.size());
        EXPECT_EQ(flashed, draws[drawsSoFar] > 80) << "draw " << draws[drawsSoFar];
        EXPECT_LT(before - quietSince, 11.0f) << "the flash is overdue";
        drawsSoFar = drawn;
        if (flashed) {
            ++flashes;
            quietSince = before;
        }
    }
    EXPECT_EQ(flashes, 2);
}

}  // namespace
