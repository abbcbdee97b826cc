#include "game/ScoreEvent.h"

#include <gtest/gtest.h>

#include "game/EventControl.h"
#include "game/ScoreSensor.h"
#include "game/SensorControl.h"
#include "widgets/Box.h"
#include "widgets/HudKit.h"

namespace {

using hudkit::HudTest;

// One tap's sensors for a group of n, as the board sends them.
void popGroup(const int n) {
    for (int i = 1; i <= n; ++i) {
        SensorControl::activeSencor(new ScoreSensor(100 + i, 200, ScoreEvent::getRwardScore(i)));
    }
}

TEST(ScoreRules, AGroupOfNIsWorthFiveNSquared) {
    struct Case {
        int n, total;
    };
    for (const Case c : {Case{1, 5}, {2, 20}, {3, 45}, {4, 80}, {10, 500}, {90, 40500}}) {
        int sum = 0;
        for (int i = 1; i <= c.n; ++i) {
            sum += ScoreEvent::getRwardScore(i);
        }
        EXPECT_EQ(sum, c.total) << "group of " << c.n;
    }
}

TEST(ScoreRules, BonusFallsBy200PerBlockLeftAndStopsAtTen) {
    const int expected[] = {2000, 1800, 1600, 1400, 1200, 1000, 800, 600, 400, 200, 0, 0, 0};
    for (int n = 0; n <= 12; ++n) {
        EXPECT_EQ(ScoreEvent::getBonusScore(n), expected[n]) << n << " blocks left";
    }
    EXPECT_EQ(ScoreEvent::getBonusScore(90), 0);
}

// The score event adds up what the pops send, on top of the score carried into the level, whatever else is
// or is not there for the bar: the target event, the round layer.
TEST_F(HudTest, PopsAddUpOnTheCarriedScore) {
    struct Case {
        bool withTarget, withRound;
        int carried;
        std::vector<int> groups;
        int expected;
    };
    for (const Case& c : {Case{true, true, 0, {2}, 20}, Case{true, true, 980, {2, 3, 10}, 1545},
                          Case{true, false, 7000, {4}, 7080}, Case{false, true, 0, {3}, 45},
                          Case{false, false, 50, {}, 50}}) {
        EventControl::clear();
        Scene::reset();
        if (c.withRound) {
            Scene::addLayer(new gamekit::TestRound);
        }
        if (c.withTarget) {
            registerEvents(1, c.carried);
        } else {
            static_cast<ScoreEvent*>(EventControl::buildEvent(new ScoreEvent))->init(c.carried);
        }
        // The round's sensor at its start carries nothing.
        SensorControl::activeSencor(new ScoreSensor(0, 0, 0));
        for (const int n : c.groups) {
            popGroup(n);
        }
        EXPECT_EQ(scoreEvent()->getScore(), c.expected)
            << "target " << c.withTarget << ", round " << c.withRound << ", carried " << c.carried;
    }
}

TEST_F(HudTest, OtherSensorsLeaveTheScoreAlone) {
    registerEvents(1, 300);
    int deleted = 0;
    for (const int type : {0, 1, 3, 60, 90}) {
        SensorControl::activeSencor(new hudkit::CountedSensor(type, deleted));
    }
    EXPECT_EQ(scoreEvent()->getScore(), 300);
    EXPECT_EQ(deleted, 5);
}

}  // namespace

namespace {

// The frame of the round follows the score: its bar shows the share of the target, and turns green from
// the gain that reaches the target on.
TEST_F(HudTest, TheRoundsFrameShowsTheShareOfTheTarget) {
    auto* const round = new gamekit::TestRound;
    Scene::addLayer(round);
    auto* const frame = new Box;
    round->addBackChild(frame);
    registerEvents(1, 480);
    struct Step {
        int gain;
        float rate;
        bool fading;
    };
    // Level 1's target is 1000.
    for (const Step s : {Step{0, 0.48f, false}, {20, 0.5f, false}, {500, 1.0f, true}, {45, 1.045f, true}}) {
        SensorControl::activeSencor(new ScoreSensor(0, 0, s.gain));
        EXPECT_FLOAT_EQ(frame->getBarRate(), s.rate);
        const Box::Color target = frame->getTargetColor();
        EXPECT_EQ(target.g == Box::colorOf(Box::GREEN).g && frame->getTargetAlpha() == 0, s.fading) << s.gain;
    }
}

}  // namespace
