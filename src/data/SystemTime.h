// The run-time clock and the frame duration every timer of the game advances by. The frame loop samples
// it once per frame, to the microsecond; the median of the first 501 frame intervals then stays fixed.
#pragma once

#include <cstdint>
#include <vector>

class SystemTime {
public:
    // Milliseconds since the first reading (which lies between 0 and 999).
    static int curSystemTime();
    static float stime();
    // Day of the year of the local date: 0 for 1 January to 365.
    static int curSystemYearDay();
    // The wall clock's seconds since 1970-01-01 UTC (the virtual clock's in a headless run).
    static int64_t curUtcSeconds();

    static void updataDeltaTime();
    static void addDeltaTime(float seconds);
    static float getDeltaTime();

    // Back to the state at launch, for tests and relaunches.
    static void reset();

    static int64_t startRunTime;
    // Microseconds of run time at the previous frame sample.
    static int64_t lastTime;
    // Sorted ascending; equal samples keep their arrival order.
    static std::vector<float> deltaTimeList;
    static float deltaTime;
};
