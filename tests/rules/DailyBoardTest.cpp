// The daily board's calendar, its deal and the replay that the command server trusts instead of a claim.
#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "rules/DailyBoard.h"
#include "rules/Scoring.h"

namespace {

// The hint's choice to the end of the game: a legal whole game, and the taps it made.
std::vector<Cell> playToTheEnd(RulesBoard board, int& score) {
    std::vector<Cell> taps;
    const Scoring scoring;
    score = 0;
    Cell tap;
    // Ends by itself: each move found removes at least two blocks, and firstMove returns false
    // once no group is left. The board is a by-value copy, so the caller's stays whole.
    while (board.firstMove(tap)) {
        taps.push_back(tap);
        score += scoring.groupPoints(board.pop(tap));
    }
    // Added once, after the last pop, from the blocks that no move could remove.
    score += scoring.bonus(board.blocksLeft());
    return taps;
}

TEST(DailyBoard, DaysAreCountedFromTheEpochInUtcAndNamedBack) {
    struct Case {
        int y, m, d;
        int64_t day;
    };
    // The cases sit on the calendar's edges: the day before the epoch is -1, 2000 has a 29
    // February, and 2100 has none, so its 1 March is 47541, right after 28 February at 47540.
    for (const Case c : {Case{1970, 1, 1, 0},
                         {1969, 12, 31, -1},
                         {2000, 2, 29, 11016},
                         {2000, 3, 1, 11017},
                         {2027, 1, 3, 20821},
                         {2100, 3, 1, 47541}}) {
        EXPECT_EQ(daily::dayNumber(c.y, c.m, c.d), c.day) << c.y << "-" << c.m << "-" << c.d;
        char name[16];
        std::snprintf(name, sizeof name, "%04d-%02d-%02d", c.y, c.m, c.d);
        EXPECT_EQ(daily::dayName(c.day), name);
    }
    EXPECT_EQ(daily::dayOf(0), 0);
    EXPECT_EQ(daily::dayOf(86399), 0);
    EXPECT_EQ(daily::dayOf(86400), 1);
    // Division must round down: one second before the epoch belongs to day -1, where plain integer
    // division would give 0.
    EXPECT_EQ(daily::dayOf(-1), -1);
}

TEST(DailyBoard, EveryDayHasItsOwnBoardAndTheSameDayAlwaysTheSame) {
    std::set<uint32_t> seeds;
    for (int64_t day = 20800; day < 20900; ++day) {
        seeds.insert(daily::dailySeed(day));
        EXPECT_TRUE(daily::dailyBoard(day) == daily::dailyBoard(day));
        EXPECT_EQ(daily::dailyBoard(day).blocksLeft(), RulesBoard::ROWS * RulesBoard::COLS);
    }
    // The set drops duplicates, so 100 entries from 100 days means no two share a seed.
    EXPECT_EQ(seeds.size(), 100u);
    EXPECT_FALSE(daily::dailyBoard(20821) == daily::dailyBoard(20822));
}

TEST(DailyBoard, AWholeGameReplaysToItsScoreAndAnyForgedListIsRefused) {
    const int64_t day = 20821;
    int score = 0;
    const std::vector<Cell> taps = playToTheEnd(daily::dailyBoard(day), score);
    // The forged lists below drop the last tap and overwrite the first, so the list must not be
    // empty.
    ASSERT_GT(taps.size(), 3u);
    const daily::Replay whole = daily::replayDaily(day, taps);
    ASSERT_TRUE(whole.valid) << whole.reason;
    EXPECT_EQ(whole.score, score);
    EXPECT_EQ(whole.score, whole.points + whole.bonus);

    // A block alone on the day's board: a tap there pops nothing.
    const RulesBoard board = daily::dailyBoard(day);
    // Row -1 means not found yet; the break leaves only the inner loop, and the outer condition
    // stops the rest.
    Cell single{-1, -1};
    for (int r = 0; r < board.rows() && single.row < 0; ++r) {
        for (int c = 0; c < board.cols(); ++c) {
            if (board.groupSize(Cell{static_cast<int8_t>(r), static_cast<int8_t>(c)}) == 1) {
                single = Cell{static_cast<int8_t>(r), static_cast<int8_t>(c)};
                break;
            }
        }
    }
    ASSERT_GE(single.row, 0);

    // Stops one tap early, while a group can still be popped.
    std::vector<Cell> cut(taps.begin(), taps.end() - 1);
    std::vector<Cell> extra = taps;
    // Taps once more after the game has ended, when no group is left anywhere.
    extra.push_back(Cell{0, 0});
    std::vector<Cell> outside = taps;
    // Rows run from 0 to ROWS - 1, so this one is just past the top.
    outside[0] = Cell{static_cast<int8_t>(RulesBoard::ROWS), 0};
    std::vector<Cell> lone = taps;
    lone.insert(lone.begin(), single);
    const std::vector<Cell> tooMany(daily::kMaxTaps + 1, Cell{0, 0});
    for (const auto& forged : {cut, extra, outside, lone, tooMany, std::vector<Cell>{}}) {
        const daily::Replay replay = daily::replayDaily(day, forged);
        EXPECT_FALSE(replay.valid) << forged.size() << " taps";
        EXPECT_FALSE(replay.reason.empty());
    }
    // Another day's board does not take this day's taps.
    EXPECT_FALSE(daily::replayDaily(day + 1, taps).valid);
}

}  // namespace
