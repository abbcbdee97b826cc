#include "data/SystemTime.h"

#include <algorithm>

#include "engine/Clock.h"

namespace {

// Up to this many samples the timers stand still; once there are more than the second, the median no
// longer moves.
constexpr size_t kSilentSamples = 100;
constexpr size_t kLastSampleCount = 500;

}  // namespace

int64_t SystemTime::startRunTime = 0;
int64_t SystemTime::lastTime = 0;
std::vector<float> SystemTime::deltaTimeList;
float SystemTime::deltaTime = 0.0f;

namespace {

// Whether the first reading has set startRunTime: a clock may well start at second 0.
bool started = false;

// The clock's reading; the first one starts the run time.
engine::WallTime readClock() {
    const engine::WallTime now = engine::Clock::current().now();
    if (!started) {
        started = true;
        SystemTime::startRunTime = now.seconds;
    }
    return now;
}

}  // namespace

int SystemTime::curSystemTime() {
    const engine::WallTime now = readClock();
    // Readings are 32-bit milliseconds, computed wide so that the wrap after 24 days is not an overflow.
    const int64_t millis = (now.seconds - startRunTime) * 1000 + now.microseconds / 1000;
    return static_cast<int>(static_cast<uint32_t>(millis));
}

float SystemTime::stime() {
    return static_cast<float>(curSystemTime() / 1000.0);
}

int SystemTime::curSystemYearDay() {
    return engine::Clock::localYearDay();
}

int64_t SystemTime::curUtcSeconds() {
    return engine::Clock::current().now().seconds;
}

void SystemTime::updataDeltaTime() {
    if (deltaTimeList.size() > kLastSampleCount) {
        deltaTime = getDeltaTime();
        return;
    }
    // Samples in whole milliseconds would read 1/60 s frames as 16, 17, 17 ms, whose median, 17 ms, runs
    // every timer 2 % fast; in microseconds the median is the frame. One reading per frame, so that no time
    // falls between two samples.
    const engine::WallTime now = readClock();
    const int64_t t = (now.seconds - startRunTime) * 1000000 + now.microseconds;
    const float sample = static_cast<float>(t - lastTime) / 1000000.0f;
    lastTime = t;
    addDeltaTime(sample);
    deltaTime = deltaTimeList.size() <= kSilentSamples ? 0.0f : getDeltaTime();
}

void SystemTime::addDeltaTime(float seconds) {
    deltaTimeList.insert(std::upper_bound(deltaTimeList.begin(), deltaTimeList.end(), seconds), seconds);
    deltaTime = getDeltaTime();
}

float SystemTime::getDeltaTime() {
    return deltaTimeList.empty() ? 0.0f : deltaTimeList[deltaTimeList.size() / 2];
}

void SystemTime::reset() {
    started = false;
    startRunTime = 0;
    lastTime = 0;
    deltaTimeList.clear();
    deltaTime = 0.0f;
}
