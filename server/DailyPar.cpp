#include "DailyPar.h"

#include <iterator>
#include <memory>
#include <vector>

#include "Log.h"
#include "lab/Players.h"
#include "rules/DailyBoard.h"

namespace server {

namespace {

// The days kept: today's and yesterday's are the ones the page shows.
constexpr std::int64_t kDaysKept = 2;

}  // namespace

DailyPar::DailyPar(const ParBudget budget) : budget_(budget) {}

DailyPar::~DailyPar() {
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    if (worker_.joinable()) {
        worker_.join();
    }
}

const std::string& DailyPar::strength() {
    // The players are listed from the weakest up.
    return playerStrengths().back();
}

std::optional<Par> DailyPar::search(const std::int64_t day, const ParBudget& budget,
                                    const std::atomic<bool>* const stop) {
    const auto start = std::chrono::steady_clock::now();
    PlayerOptions options;
    options.seed = daily::dailySeed(day);
    options.playoutBudget = budget.playoutsPerTap;
    options.budget = std::chrono::duration_cast<std::chrono::microseconds>(budget.total) / daily::kMaxTaps;
    const std::unique_ptr<Player> player = makePlayer(strength(), options);
    RulesBoard board = daily::dailyBoard(day);
    std::vector<Cell> taps;
    while (board.hasMove() && taps.size() < static_cast<size_t>(daily::kMaxTaps)) {
        if (stop && stop->load()) {
            return std::nullopt;
        }
        const Cell tap = player->choose(board);
        board.pop(tap);
        taps.push_back(tap);
    }
    // The same rules the entries are held to.
    const daily::Replay replay = daily::replayDaily(day, taps);
    if (!replay.valid) {
        logLine("the par's line of %s does not replay: %s", daily::dayName(day).c_str(),
                replay.reason.c_str());
        return std::nullopt;
    }
    Par par;
    par.day = day;
    par.score = replay.score;
    par.taps = static_cast<int>(taps.size());
    par.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return par;
}

std::optional<Par> DailyPar::find(const std::int64_t day) {
    const std::lock_guard<std::mutex> lock(mutex_);
    const auto found = found_.find(day);
    if (found != found_.end()) {
        return found->second;
    }
    if (wanted_.insert(day).second) {
        if (!worker_.joinable()) {
            worker_ = std::thread([this] { loop(); });
        }
        wake_.notify_all();
    }
    return std::nullopt;
}

Par DailyPar::wait(const std::int64_t day) {
    find(day);
    std::unique_lock<std::mutex> lock(mutex_);
    done_.wait(lock, [&] { return found_.count(day) > 0; });
    return found_.at(day);
}

void DailyPar::loop() {
    std::unique_lock<std::mutex> lock(mutex_);
    while (true) {
        wake_.wait(lock, [this] { return stopping_ || !wanted_.empty(); });
        if (stopping_) {
            return;
        }
        // The newest day first: that is the one the page shows at the top.
        const std::int64_t day = *wanted_.rbegin();
        lock.unlock();
        std::optional<Par> par = search(day, budget_, &stopping_);
        lock.lock();
        wanted_.erase(day);
        if (!par) {
            // Stopped, or a line that does not replay (a fault in the rules, logged): a par of 0 says so
            // rather than a search started again on every ask.
            if (stopping_) {
                return;
            }
            par = Par{day, 0, 0, 0.0};
        } else {
            logLine("daily par of %s: %d in %d taps (%s, %.2f s)", daily::dayName(day).c_str(), par->score,
                    par->taps, strength().c_str(), par->seconds);
        }
        found_[day] = *par;
        // Days long past are dropped, but never the one just found: someone may be waiting for it.
        for (auto old = found_.begin(); old != found_.end();) {
            const bool stale = old->first <= found_.rbegin()->first - kDaysKept && old->first != day;
            old = stale ? found_.erase(old) : std::next(old);
        }
        done_.notify_all();
    }
}

}  // namespace server
