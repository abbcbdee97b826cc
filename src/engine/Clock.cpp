#include "engine/Clock.h"

#include <sys/time.h>

#include <cstdio>
#include <ctime>
#include <optional>

namespace engine {

namespace {

// Frames are 1/60 s; the microseconds of frame n are computed from n so that no rounding accumulates.
constexpr int64_t kFramesPerSecond = 60;

RealClock& realClock() {
    static RealClock clock;
    return clock;
}

Clock*& installed() {
    static Clock* clock = nullptr;
    return clock;
}

std::optional<uint32_t>& fixedSeed() {
    static std::optional<uint32_t> seed;
    return seed;
}

}  // namespace

Clock& Clock::current() {
    return installed() ? *installed() : realClock();
}

void Clock::install(Clock* clock) {
    installed() = clock;
}

int Clock::localYearDay() {
    const time_t seconds = static_cast<time_t>(current().now().seconds);
    struct tm local = {};
    localtime_r(&seconds, &local);
    return local.tm_yday;
}

uint32_t Clock::launchSeed() {
    if (fixedSeed()) {
        return *fixedSeed();
    }
    return static_cast<uint32_t>(current().now().seconds);
}

void Clock::setLaunchSeed(uint32_t seed) {
    fixedSeed() = seed;
}

WallTime RealClock::now() const {
    struct timeval tv = {};
    gettimeofday(&tv, nullptr);
    return WallTime{static_cast<int64_t>(tv.tv_sec), static_cast<int32_t>(tv.tv_usec)};
}

VirtualClock::VirtualClock(int64_t startSeconds) : startSeconds_(startSeconds) {}

WallTime VirtualClock::now() const {
    const int64_t micros = frames_ * 1000000 / kFramesPerSecond;
    return WallTime{startSeconds_ + micros / 1000000, static_cast<int32_t>(micros % 1000000)};
}

void VirtualClock::advanceFrame() {
    ++frames_;
}

bool VirtualClock::parseLocalDate(const char* text, int64_t& seconds) {
    int year = 0;
    int month = 0;
    int day = 0;
    char tail = 0;
    if (std::sscanf(text, "%4d-%2d-%2d%c", &year, &month, &day, &tail) != 3) {
        return false;
    }
    struct tm local = {};
    local.tm_year = year - 1900;
    local.tm_mon = month - 1;
    local.tm_mday = day;
    local.tm_hour = 12;  // noon: a daylight-saving shift cannot move it to another day
    local.tm_isdst = -1;
    const time_t result = mktime(&local);
    // mktime normalises 31 February into March; such a date is not one the player could mean.
    if (result == static_cast<time_t>(-1) || local.tm_year != year - 1900 || local.tm_mon != month - 1 ||
        local.tm_mday != day) {
        return false;
    }
    seconds = static_cast<int64_t>(result);
    return true;
}

}  // namespace engine
