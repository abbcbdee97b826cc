/*
 * Turns a date into a day number, the day number into a seed and the seed into a board, then
 * replays a list of taps on that board to work out its score. The same day has to give the same
 * board each time, so a change to the seed or to the order of random draws changes what earlier
 * taps score.
 */
#include "rules/DailyBoard.h"

#include <cstdio>

#include "rules/GameRandom.h"
#include "rules/Scoring.h"

namespace daily {

int64_t dayNumber(const int year, const int month, const int day) {
    // Days from civil, on the proleptic Gregorian calendar with years starting in March.
    const int64_t y = static_cast<int64_t>(year) - (month <= 2 ? 1 : 0);
    // Rounds down for negative years too: -1 belongs to era -1, where plain division would give 0.
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const int64_t yearOfEra = y - era * 400;
    // March counts as month 0, so the leap day falls at the year's end. 1 January 1970 gives 306
    // here and day number 0 in the end.
    const int64_t dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    const int64_t dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    return era * 146097 + dayOfEra - 719468;
}

int64_t dayOf(const int64_t unixSeconds) {
    // Rounds down before 1970 as well: second -1 is day -1, not day 0.
    return unixSeconds >= 0 ? unixSeconds / 86400 : -((-unixSeconds + 86399) / 86400);
}

std::string dayName(const int64_t day) {
    // The inverse of dayNumber.
    const int64_t z = day + 719468;
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const int64_t dayOfEra = z - era * 146097;
    const int64_t yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    const int64_t mp = (5 * dayOfYear + 2) / 153;
    const int64_t d = dayOfYear - (153 * mp + 2) / 5 + 1;
    const int64_t m = mp < 10 ? mp + 3 : mp - 9;
    const int64_t y = yearOfEra + era * 400 + (m <= 2 ? 1 : 0);
    char text[64] = {};
    std::snprintf(text, sizeof text, "%04lld-%02lld-%02lld", static_cast<long long>(y),
                  static_cast<long long>(m), static_cast<long long>(d));
    return text;
}

uint32_t dailySeed(const int64_t day) {
    // splitmix64's finaliser: neighbouring days get unrelated seeds.
    uint64_t z = static_cast<uint64_t>(day) + 0x9E3779B97F4A7C15ULL;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    z ^= z >> 31;
    return static_cast<uint32_t>(z >> 32);
}

RulesBoard dailyBoard(const int64_t day) {
    GameRandom random(dailySeed(day));
    return RulesBoard::deal([&random](const int n) { return random.getRandom(n); });
}

Replay replayDaily(const int64_t day, const std::vector<Cell>& taps) {
    Replay out;
    // Checked first, so an overlong list costs no board and no replay.
    if (taps.size() > static_cast<size_t>(kMaxTaps)) {
        out.reason = "more taps than a board has groups";
        return out;
    }
    RulesBoard board = dailyBoard(day);
    const Scoring scoring;
    for (size_t i = 0; i < taps.size(); ++i) {
        const Cell tap = taps[i];
        if (tap.row < 0 || tap.row >= board.rows() || tap.col < 0 || tap.col >= board.cols()) {
            out.reason = "tap " + std::to_string(i + 1) + " is outside the board";
            return out;
        }
        // Taps after the last possible move are refused, even if they lie on the board.
        if (!board.hasMove()) {
            out.reason = "tap " + std::to_string(i + 1) + " comes after the game's end";
            return out;
        }
        const int removed = board.pop(tap);
        if (removed == 0) {
            out.reason = "tap " + std::to_string(i + 1) + " pops no group";
            return out;
        }
        out.points += scoring.groupPoints(removed);
    }
    // The bonus depends on the blocks left, so it counts only once no move remains.
    if (board.hasMove()) {
        out.reason = "the taps end before the game does";
        return out;
    }
    out.left = board.blocksLeft();
    out.bonus = scoring.bonus(out.left);
    out.score = out.points + out.bonus;
    out.valid = true;
    return out;
}

}  // namespace daily
