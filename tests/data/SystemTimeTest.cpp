#include "data/SystemTime.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/Clock.h"
#include "support/SteppingClock.h"
#include "support/TestWorld.h"

namespace {

constexpr int64_t kStart = 1700000000;

class SystemTimeTest : public testworld::WorldTest {
protected:
    // A virtual clock of the test's own; no engine.
    testworld::Options worldOptions() const override {
        testworld::Options options;
        options.engine = false;
        return options;
    }
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(WorldTest::SetUp());
        engine::Clock::install(&clock_);
    }
    void TearDown() override {
        engine::Clock::install(nullptr);
        WorldTest::TearDown();
    }

    // One frame of the loop: the clock moves by `frames` sixtieths of a second, then the sample.
    void frame(int frames = 1) {
        for (int i = 0; i < frames; ++i) {
            clock_.advanceFrame();
        }
        SystemTime::updataDeltaTime();
    }

    engine::VirtualClock clock_{kStart};
};

}  // namespace

TEST_F(SystemTimeTest, RunTimeCountsMillisecondsFromTheFirstReading) {
    struct Case {
        int frames;
        int millis;
    };
    int advanced = 0;
    for (const Case c : {Case{0, 0}, {1, 16}, {2, 33}, {59, 983}, {60, 1000}, {90, 1500}, {6000, 100000}}) {
        for (; advanced < c.frames; ++advanced) {
            clock_.advanceFrame();
        }
        EXPECT_EQ(SystemTime::curSystemTime(), c.millis) << c.frames;
    }
    EXPECT_FLOAT_EQ(SystemTime::stime(), 100.0f);
    EXPECT_EQ(SystemTime::startRunTime, kStart);
}

TEST_F(SystemTimeTest, TheFirstReadingIsWithinASecondAndTimeNeverRunsBack) {
    struct Case {
        int64_t startSeconds;
        int framesBeforeFirstReading;
        int firstMillis;
    };
    // Second 0 is a second like any other: the clock must not restart while it lasts.
    for (const Case c : {Case{0, 0, 0}, Case{0, 30, 500}, Case{kStart, 59, 983}}) {
        SCOPED_TRACE(c.startSeconds + c.framesBeforeFirstReading);
        engine::VirtualClock clock(c.startSeconds);
        engine::Clock::install(&clock);
        SystemTime::reset();
        for (int i = 0; i < c.framesBeforeFirstReading; ++i) {
            clock.advanceFrame();
        }
        int previous = SystemTime::curSystemTime();
        EXPECT_EQ(previous, c.firstMillis);
        for (int i = 0; i < 120; ++i) {
            clock.advanceFrame();
            const int now = SystemTime::curSystemTime();
            EXPECT_GT(now, previous);
            previous = now;
        }
    }
    engine::Clock::install(&clock_);
}

TEST_F(SystemTimeTest, DeltaTimeIsSilentThenARunningMedianThenFixed) {
    for (int f = 1; f <= 100; ++f) {
        frame();
        ASSERT_EQ(SystemTime::deltaTime, 0.0f) << "frame " << f;
    }
    // 1/60 s frames are sampled in microseconds, as 16666, 16667, 16667: the median of the 101 samples is
    // the common one, the frame to the microsecond (in milliseconds it would be 17, 2 % long).
    frame();
    EXPECT_EQ(SystemTime::deltaTime, 0.016667f);

    // Slow frames of 0.1 s take the median over once they are the majority of the samples.
    for (int f = 102; f <= 201; ++f) {
        frame(6);
    }
    EXPECT_EQ(SystemTime::deltaTime, 0.016667f);
    frame(6);
    EXPECT_FLOAT_EQ(SystemTime::deltaTime, 0.1f);
    for (int f = 203; f <= 501; ++f) {
        frame(6);
    }
    EXPECT_FLOAT_EQ(SystemTime::deltaTime, 0.1f);

    // Were it still sampling, 600 fast frames would pull the median back to 1/60 s.
    for (int f = 502; f <= 1100; ++f) {
        frame();
        ASSERT_FLOAT_EQ(SystemTime::deltaTime, 0.1f) << "frame " << f;
    }
    EXPECT_EQ(SystemTime::deltaTimeList.size(), 501u);
}

// Whatever the frame, the median is that frame to the microsecond, while the run time still counts whole
// milliseconds. In milliseconds frames of 16.667 ms read as 17 (2 % fast) and of 8.333 ms as 8 (4 % slow).
TEST_F(SystemTimeTest, TheMedianIsTheFrameToTheMicrosecond) {
    struct Case {
        int64_t micros;
        int runMillisAt101;
    };
    for (const Case c : {Case{16667, 1683}, {8333, 841}, {33333, 3366}, {16700, 1686}, {1000, 101}}) {
        SCOPED_TRACE(c.micros);
        testworld::SteppingClock clock(kStart, c.micros);
        engine::Clock::install(&clock);
        SystemTime::reset();
        for (int f = 1; f <= 101; ++f) {
            clock.advanceFrame();
            SystemTime::updataDeltaTime();
        }
        EXPECT_EQ(SystemTime::deltaTime, static_cast<float>(c.micros) / 1e6f);
        EXPECT_EQ(SystemTime::curSystemTime(), c.runMillisAt101);
    }
    engine::Clock::install(&clock_);
}

TEST_F(SystemTimeTest, SamplesStaySortedAndTheMedianIsTheMiddleOne) {
    EXPECT_EQ(SystemTime::getDeltaTime(), 0.0f);
    for (const float s : {0.016f, 0.017f, 0.016f}) {
        SystemTime::addDeltaTime(s);
    }
    EXPECT_EQ(SystemTime::deltaTimeList, (std::vector<float>{0.016f, 0.016f, 0.017f}));
    EXPECT_EQ(SystemTime::deltaTime, 0.016f);
    SystemTime::addDeltaTime(0.5f);
    EXPECT_EQ(SystemTime::deltaTime, 0.017f);
}

TEST_F(SystemTimeTest, YearDayOfTheLocalDate) {
    struct Case {
        const char* date;
        int yearDay;
    };
    for (const Case c :
         {Case{"2024-01-01", 0}, {"2024-03-01", 60}, {"2023-12-31", 364}, {"2024-12-31", 365}}) {
        int64_t seconds = 0;
        ASSERT_TRUE(engine::VirtualClock::parseLocalDate(c.date, seconds)) << c.date;
        engine::VirtualClock day(seconds);
        engine::Clock::install(&day);
        EXPECT_EQ(SystemTime::curSystemYearDay(), c.yearDay) << c.date;
    }
    engine::Clock::install(&clock_);
}
