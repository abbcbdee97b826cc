// A clock that moves a fixed number of microseconds per frame, for the timers measured against frames that
// are not 1/60 s on the dot (the headless backend's clock is exactly that).
#pragma once

#include <cstdint>

#include "engine/Clock.h"

namespace testworld {

class SteppingClock : public engine::Clock {
public:
    SteppingClock(const int64_t startSeconds, const int64_t microsPerFrame)
        : startSeconds_(startSeconds), microsPerFrame_(microsPerFrame) {}

    engine::WallTime now() const override {
        const int64_t micros = frames_ * microsPerFrame_;
        return engine::WallTime{startSeconds_ + micros / 1000000, static_cast<int32_t>(micros % 1000000)};
    }
    void advanceFrame() { ++frames_; }
    int64_t frames() const { return frames_; }
    // The time `frames` of this clock take, in seconds.
    double seconds(const int64_t frames) const { return static_cast<double>(frames * microsPerFrame_) / 1e6; }

private:
    int64_t startSeconds_ = 0;
    int64_t microsPerFrame_ = 0;
    int64_t frames_ = 0;
};

}  // namespace testworld
