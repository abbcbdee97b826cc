/*
 * Checks a level's score target and the answer of acceptEvent, which weighs the ScoreEvent's score
 * against that target. A one-second gate limits the answer, so the tests move the virtual clock on
 * before they ask.
 */
#include "game/WinEventPop.h"

#include <gtest/gtest.h>

#include "game/EventControl.h"
#include "game/ScoreEvent.h"
#include "widgets/HudKit.h"

namespace {

using hudkit::HudTest;

TEST(WinTarget, StepsUpBy2000Then3000Then4000PerLevel) {
    struct Case {
        int level, target;
    };
    // From level 9 on the listed targets fit 4000 * level - 9000: 36000 - 9000 = 27000 at level 9,
    // 391000 at level 100. The step from 8 to 9 is 8000.
    for (const Case c : {Case{1, 1000},
                         {2, 3000},
                         {3, 5000},
                         {4, 7000},
                         {5, 10000},
                         {6, 13000},
                         {7, 16000},
                         {8, 19000},
                         {9, 27000},
                         {10, 31000},
                         {11, 35000},
                         {12, 39000},
                         {13, 43000},
                         {100, 391000},
                         {500, 1991000}}) {
        EXPECT_EQ(WinEventPop::getTarget(c.level), c.target) << "level " << c.level;
    }
}

// The level's target against the score since level 1, with the clock well past the first second.
TEST_F(HudTest, WonOnceTheScoreReachesTheTargetOfTheLevel) {
    struct Case {
        int level, score;
        bool won;
    };
    for (const Case c : {Case{1, 1000, true},
                         {1, 999, false},
                         {1, 0, false},
                         {4, 7000, true},
                         {5, 9999, false},
                         {8, 19000, true},
                         {9, 26999, false},
                         {9, 27000, true},
                         {12, 1000000, true}}) {
        EventControl::clear();
        registerEvents(c.level, c.score);
        // 120 frames are 2 s, past the gate, so a false here is the verdict on the score.
        clockTo(clockFrame() + 120);
        EXPECT_EQ(EventControl::getEvent(WinEventPop::TYPE)->acceptEvent(), c.won)
            << "level " << c.level << ", score " << c.score;
    }
}

TEST_F(HudTest, NotWonWithoutAScoreEvent) {
    auto* const win = static_cast<WinEventPop*>(EventControl::buildEvent(new WinEventPop));
    win->init(1);
    // Asked 2 s apart, so that no false can be put down to the gate.
    for (int ask = 0; ask < 3; ++ask) {
        clockTo(clockFrame() + 120);
        EXPECT_FALSE(win->acceptEvent()) << "ask " << ask;
    }
}

TEST_F(HudTest, WinIsAskedAtMostOnceASecond) {
    // 3000 is exactly level 2's target, so a no can come only from the gate.
    registerEvents(2, 3000);
    expectOneSecondGate(*EventControl::getEvent(WinEventPop::TYPE));
}

}  // namespace
