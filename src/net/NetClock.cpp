#include "net/NetClock.h"

#include <chrono>

double SteadyNetClock::now() const {
    const auto since = std::chrono::steady_clock::now().time_since_epoch();
    return std::chrono::duration<double>(since).count();
}

void SteadyNetClock::waitFor(std::condition_variable& wake, std::unique_lock<std::mutex>& lock,
                             const double seconds) {
    wake.wait_for(lock, std::chrono::duration<double>(seconds));
}
