// The HTTP worker's sense of time for its back-off between failed transfers. The game uses the steady
// clock; a test installs a clock of its own so that an hour of a server being down passes in moments.
#pragma once

#include <condition_variable>
#include <mutex>

class NetClock {
public:
    virtual ~NetClock() = default;

    // Seconds on a clock that never goes back.
    virtual double now() const = 0;
    // Waits on `wake` (with `lock` held, as condition variables do) until `until` on this clock at the
    // latest. May return early: the caller checks its own condition and the time again.
    virtual void waitUntil(std::condition_variable& wake, std::unique_lock<std::mutex>& lock,
                           double until) = 0;
};

class SteadyNetClock : public NetClock {
public:
    double now() const override;
    void waitUntil(std::condition_variable& wake, std::unique_lock<std::mutex>& lock, double until) override;
};
