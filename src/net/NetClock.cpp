/*
 * Measures and waits out the worker's back-off on the steady clock, which changes to the system
 * time don't move.
 */
#include "net/NetClock.h"

#include <chrono>

double SteadyNetClock::now() const {
    const auto since = std::chrono::steady_clock::now().time_since_epoch();
    return std::chrono::duration<double>(since).count();
}

void SteadyNetClock::waitUntil(std::condition_variable& wake, std::unique_lock<std::mutex>& lock,
                               const double until) {
    // At 10.0 with `until` 10.5, this waits at most about 0.5 s.
    const auto left = std::chrono::duration<double>(until - now());
    if (left.count() > 0.0) {
        wake.wait_for(lock, left);
    }
}
