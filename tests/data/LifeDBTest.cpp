// The life record: lives gained by time away and by play time, never more than six, and the timer's
// saves in the first second after every 30-second mark.
#include "data/LifeDB.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "RecordKit.h"
#include "data/SystemTime.h"
#include "support/SteppingClock.h"

namespace {

using recordkit::storeBytes;
using recordkit::storedBytes;
using recordkit::Writer;

class LifeRecord : public recordkit::RecordTest {
protected:
    // The record as a previous run left it, loaded, with nothing written since.
    void start(const int life, const int seconds) {
        storeBytes("l_db", Writer().i(life).i(seconds).bytes());
        LifeDB::loadRMS();
        store.forget();
    }

    void frame(const float before, const float delta) {
        LifeDB::lifeTime = before;
        SystemTime::deltaTime = delta;
        LifeDB::updataLifeTime();
    }
};

}  // namespace

TEST_F(LifeRecord, LivesGrowOnePerSixHundredSecondsUpToSixAndEveryChangeSaves) {
    struct Case {
        const char* how;
        int life;
        int amount;
        int expected;
    };
    for (const Case c : {Case{"away", 3, 1199, 4},
                         {"away", 3, 599, 3},
                         {"away", 3, 600, 4},
                         {"away", 5, 1800, 6},
                         {"away", 6, 600, 6},
                         {"away", 0, 36000, 6},
                         {"away", 2, INT_MAX, 6},
                         // A clock that went backwards on the server costs nothing.
                         {"away", 4, -1200, 4},
                         {"added", 2, 1, 3},
                         {"added", 6, 1, 6},
                         // A record edited above the cap comes back to it with the next change.
                         {"added", 9, 0, 6}}) {
        SCOPED_TRACE(std::string(c.how) + " " + std::to_string(c.life) + " + " + std::to_string(c.amount));
        start(c.life, 123);
        if (std::string(c.how) == "away") {
            LifeDB::addOfflineLife(c.amount);
        } else {
            LifeDB::addLifeRMS(c.amount);
        }
        EXPECT_EQ(LifeDB::getLife(), c.expected);
        EXPECT_EQ(store.flushes, 1);
        EXPECT_EQ(storedBytes("l_db"), Writer().i(c.expected).i(123).bytes());
    }
}

TEST_F(LifeRecord, SixHundredSecondsOfPlayGiveALifeAndRestartTheTimer) {
    start(3, 599);
    frame(599.99f, 0.02f);
    EXPECT_EQ(LifeDB::getLife(), 4);
    EXPECT_EQ(LifeDB::lifeTime, 0.0f);
    // Once for the life, once more because 0 is a 30-second mark.
    EXPECT_EQ(store.flushes, 2);
    EXPECT_EQ(storedBytes("l_db"), Writer().i(4).i(0).bytes());

    // At six lives the timer still restarts, and the count stays.
    start(6, 599);
    frame(599.99f, 0.02f);
    EXPECT_EQ(LifeDB::getLife(), 6);
    EXPECT_EQ(LifeDB::lifeTime, 0.0f);
    EXPECT_EQ(storedBytes("l_db"), Writer().i(6).i(0).bytes());
}

TEST_F(LifeRecord, TheTimerIsSavedOnEveryFrameOfTheSecondAfterEachThirtySecondMark) {
    constexpr float kFrame = 1.0f / 60.0f;
    struct Case {
        float before;
        float delta;
        bool saved;
        int stored;
    };
    for (const Case c : {Case{0.0f, kFrame, true, 0},
                         {0.9f, kFrame, true, 0},
                         {0.99f, 0.02f, false, 0},
                         {29.99f, 0.02f, true, 30},
                         {30.5f, kFrame, true, 30},
                         {31.0f, kFrame, false, 0},
                         {45.0f, 0.0f, false, 0},
                         {59.9f, 0.05f, false, 0},
                         {59.99f, 0.02f, true, 60},
                         {300.2f, 0.1f, true, 300},
                         {570.0f, kFrame, true, 570}}) {
        SCOPED_TRACE(c.before);
        start(2, 7);
        frame(c.before, c.delta);
        EXPECT_EQ(LifeDB::getLife(), 2);
        EXPECT_EQ(store.flushes, c.saved ? 1 : 0);
        EXPECT_EQ(storedBytes("l_db"), Writer().i(2).i(c.saved ? c.stored : 7).bytes());
    }
}

TEST_F(LifeRecord, AStoredTimerGoesOnFromItsWholeSeconds) {
    start(1, 598);
    EXPECT_EQ(LifeDB::lifeTime, 598.0f);
    SystemTime::deltaTime = 0.5f;
    LifeDB::updataLifeTime();
    LifeDB::updataLifeTime();
    LifeDB::updataLifeTime();
    LifeDB::updataLifeTime();
    EXPECT_EQ(LifeDB::getLife(), 2);
    EXPECT_EQ(LifeDB::lifeTime, 0.0f);
}

// The life timer against the clock, frame by frame as the host runs them (the timer first, the frame's
// sample last): with frames of 16.667 ms the median is the frame, and the life of 600 s of play comes when
// the clock has moved 600 s, within one frame. Samples in whole milliseconds made the frame 17 ms and the
// life come after 588 s; a float timer lost seven frames on the way.
TEST_F(LifeRecord, SixHundredSecondsOfFramesAreSixHundredSecondsOfTheLifeTimer) {
    constexpr int64_t kFrameMicros = 16667;
    testworld::SteppingClock clock(testworld::kStartSeconds, kFrameMicros);
    engine::Clock::install(&clock);
    auto frame = [&clock] {
        clock.advanceFrame();
        LifeDB::updataLifeTime();
        SystemTime::updataDeltaTime();
    };
    start(3, 0);
    // Until the median is fixed.
    for (int i = 0; i < 501; ++i) {
        frame();
    }
    EXPECT_EQ(SystemTime::deltaTime, static_cast<float>(kFrameMicros) / 1e6f);

    LifeDB::lifeTime = 0.0;
    const int64_t from = clock.frames();
    const int64_t limit = from + 40000;
    while (LifeDB::getLife() == 3 && clock.frames() < limit) {
        frame();
    }
    ASSERT_EQ(LifeDB::getLife(), 4);
    EXPECT_NEAR(clock.seconds(clock.frames() - from), 600.0, clock.seconds(1));
    engine::Clock::install(nullptr);
}
