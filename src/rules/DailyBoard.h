// The daily board: one deal a day for every player, and the check of a played day from its taps alone.
// The game deals its daily round from dailySeed, and the command server replays what a player sends with
// replayDaily, so a score on the leaderboard is one the rules computed, never one a game claimed.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "rules/RulesBoard.h"

namespace daily {

// The longest tap list there can be: every tap removes at least two of the board's 90 blocks.
constexpr int kMaxTaps = RulesBoard::ROWS * RulesBoard::COLS / RulesBoard::MIN_GROUP;

// Days since 1970-01-01 (UTC) for a civil date; the day's number is what the game and the server exchange.
int64_t dayNumber(int year, int month, int day);
// The day that holds a moment of the wall clock (seconds since the epoch, UTC).
int64_t dayOf(int64_t unixSeconds);
// "YYYY-MM-DD" of a day number.
std::string dayName(int64_t day);

// The seed of a day's deal: a fixed mix of the day's number alone, so the board is the same everywhere and
// can be played without a network.
uint32_t dailySeed(int64_t day);
// The day's board, dealt as the game deals a level from that seed.
RulesBoard dailyBoard(int64_t day);

struct Replay {
    bool valid = false;
    // Why a list does not replay, for the server's log; empty when valid.
    std::string reason;
    int points = 0;  // from the groups
    int left = 0;    // blocks left at the end
    int bonus = 0;
    int score = 0;  // points + bonus: what the day's table ranks
};

// Plays the taps in order on the day's board: each must name a block of a group of two or more, and the
// last must leave no group. Anything else is not a game of that day.
Replay replayDaily(int64_t day, const std::vector<Cell>& taps);

}  // namespace daily
