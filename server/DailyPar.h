// The daily board's "par": the score of the best line the level lab's strongest player finds on a day's
// board, searched once per day in the background on the first ask and kept. Used by the exchange for the
// /daily page.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <thread>

namespace server {

struct ParBudget {
    // Playouts of the search before each tap. A count, not a time, so that every process on every machine
    // finds the same par for a day.
    long long playoutsPerTap = 50000;
    // Wall time of the whole game on a slow or loaded machine: each tap's search stops at its share of it
    // (the game has at most daily::kMaxTaps taps), and finishes with playouts.
    std::chrono::milliseconds total{20000};
};

struct Par {
    std::int64_t day = 0;
    int score = 0;
    int taps = 0;
    double seconds = 0.0;
};

class DailyPar {
public:
    explicit DailyPar(ParBudget budget = {});
    // Stops a search under way between two taps.
    ~DailyPar();
    DailyPar(const DailyPar&) = delete;
    DailyPar& operator=(const DailyPar&) = delete;

    // The par of `day` once found; the first ask starts its search on the thread of this object.
    std::optional<Par> find(std::int64_t day);
    // Waits until the par of `day` is found (for the tests and the benchmark).
    Par wait(std::int64_t day);

    // The lab's strongest player plays the day's board to its end on the calling thread; the line it plays
    // is replayed with the daily rules, so the par is a score a player could enter. Nothing when `stop`
    // became true between two taps.
    static std::optional<Par> search(std::int64_t day, const ParBudget& budget,
                                     const std::atomic<bool>* stop = nullptr);
    // The name of that player's strength, as quarvel-lab knows it.
    static const std::string& strength();

private:
    void loop();

    const ParBudget budget_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable done_;
    std::map<std::int64_t, Par> found_;
    std::set<std::int64_t> wanted_;
    std::atomic<bool> stopping_{false};
    std::thread worker_;
};

}  // namespace server
