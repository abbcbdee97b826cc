// The wall clock the game reads its time from. The windowed host installs the real clock; the headless
// backend installs a virtual one that advances exactly 1/60 s per frame, so runs are fast and repeatable.
#pragma once

#include <cstdint>

namespace engine {

struct WallTime {
    int64_t seconds = 0;
    int32_t microseconds = 0;  // 0 .. 999999
};

class Clock {
public:
    virtual ~Clock() = default;

    virtual WallTime now() const = 0;

    // The clock in use; the real clock until a backend installs another one.
    static Clock& current();
    // Not owned; nullptr goes back to the real clock.
    static void install(Clock* clock);

    // Day of the year of the local calendar date at `now()`, 0 for 1 January to 365.
    static int localYearDay();

    // The seed of the game's random generator: the wall-clock second at launch, unless the host fixed one.
    static uint32_t launchSeed();
    static void setLaunchSeed(uint32_t seed);
};

class RealClock : public Clock {
public:
    WallTime now() const override;
};

// Starts at a given second and moves only when told to, by whole frames of 1/60 s.
class VirtualClock : public Clock {
public:
    explicit VirtualClock(int64_t startSeconds);

    WallTime now() const override;
    void advanceFrame();
    int64_t frames() const { return frames_; }

    // Local noon of YYYY-MM-DD as wall-clock seconds; false when the text is not a real date.
    static bool parseLocalDate(const char* text, int64_t& seconds);

private:
    int64_t startSeconds_ = 0;
    int64_t frames_ = 0;
};

}  // namespace engine
