/*
 * Brackets the day's deal with a switch of the shared random generator to the day's seed and back,
 * and collects the round's taps.
 */
#include "game/DailyRound.h"

#include <climits>

#include "data/SystemTime.h"
#include "data/Util.h"
#include "rules/DailyBoard.h"

static_assert(DailyDB::MAX_TAPS == daily::kMaxTaps, "the record keeps as many taps as a day can have");
static_assert(DailyDB::ROWS == RulesBoard::ROWS && DailyDB::COLS == RulesBoard::COLS,
              "the record's cells are the rules' cells");

int DailyRound::today() {
    return static_cast<int>(daily::dayOf(SystemTime::curUtcSeconds()));
}

DailyRound::Resume DailyRound::seedForDay() const {
    // Drawn before the reseed: the launch's sequence resumes from a seed of its own making.
    Resume after;
    // This draw advances the launch's sequence, so it must precede seedRandom; after it, the value
    // would depend on the day alone.
    after.seed = static_cast<unsigned int>(Util::getRandom(INT_MAX));
    after.index = Util::randomIndex;
    Util::seedRandom(daily::dailySeed(day));
    Util::randomIndex = 0;
    return after;
}

void DailyRound::resume(const Resume& from) {
    Util::seedRandom(from.seed);
    Util::randomIndex = from.index;
}

// Taps past the limit are dropped silently, so the list keeps the earliest ones in order.
void DailyRound::record(const int row, const int col) {
    if (taps.size() < static_cast<size_t>(DailyDB::MAX_TAPS)) {
        taps.push_back(DailyTap{static_cast<int8_t>(row), static_cast<int8_t>(col)});
    }
}
