// The rules board on small pictures (the walk's order, gravity, column closing, the hint's scan), the level
// sequence with its carried score, the lab's table, and the players: legal whole games, and a searcher that
// beats greedy play on the puzzle scale.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "lab/LabRun.h"
#include "lab/Players.h"
#include "rules/GameRandom.h"
#include "rules/LevelRun.h"
#include "rules/RulesBoard.h"
#include "rules/Scoring.h"

namespace {

// The first line is the top row; '1'-'8' a block, '.' an empty cell.
RulesBoard fromPicture(const std::vector<std::string>& picture) {
    const int rows = static_cast<int>(picture.size());
    const int cols = static_cast<int>(picture[0].size());
    RulesBoard board(rows, cols);
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < cols; ++c) {
            const char ch = picture[rows - 1 - r][c];
            board.set(r, c, ch == '.' ? 0 : ch - '0');
        }
    }
    return board;
}

std::vector<std::string> toPicture(const RulesBoard& board) {
    std::vector<std::string> picture(board.rows(), std::string(board.cols(), '.'));
    for (int r = 0; r < board.rows(); ++r) {
        for (int c = 0; c < board.cols(); ++c) {
            if (const int colour = board.at(r, c)) {
                picture[board.rows() - 1 - r][c] = static_cast<char>('0' + colour);
            }
        }
    }
    return picture;
}

Cell at(const int row, const int col) {
    return Cell{static_cast<int8_t>(row), static_cast<int8_t>(col)};
}

TEST(RulesBoard, TheWalkGoesUpDownLeftRightDepthFirstAndNeverDiagonally) {
    // An L of three: the tapped block, the one above it, the one right of that; the 3s touch corners only.
    const RulesBoard board = fromPicture({
        "3.3",
        "221",
        "21.",
    });
    const std::vector<Cell> group = board.group(at(0, 0));
    ASSERT_EQ(group.size(), 3u);
    EXPECT_EQ(group[0].row, 0);
    EXPECT_EQ(group[1].row, 1);
    EXPECT_EQ(group[1].col, 0);
    EXPECT_EQ(group[2].row, 1);
    EXPECT_EQ(group[2].col, 1);
    EXPECT_EQ(board.groupSize(at(2, 0)), 1) << "the 3s touch no block of their colour edge to edge";
    EXPECT_TRUE(board.group(at(2, 1)).empty());
}

TEST(RulesBoard, PopsLetBlocksFallAndCloseEmptyColumnsFromTheLeft) {
    struct Case {
        std::vector<std::string> before;
        Cell tap;
        int removed;
        std::vector<std::string> after;
    };
    const std::vector<Case> cases = {
        // A single block does nothing.
        {{"12", "21"}, at(0, 0), 0, {"12", "21"}},
        // The blocks above fall in their order.
        {{"3.", "4.", "11"}, at(0, 0), 2, {"..", "3.", "4."}},
        // A middle column empties: the columns to its right move one left, keeping their order.
        {{".2.", ".2.", "323"}, at(1, 1), 3, {"...", "...", "33."}},
        // Two empty columns close, the left one first; the rest keeps its order.
        {{"1.12", "1.13"}, at(0, 0), 2, {"12..", "13.."}},
    };
    for (const Case& c : cases) {
        RulesBoard board = fromPicture(c.before);
        EXPECT_EQ(board.pop(c.tap), c.removed);
        EXPECT_EQ(toPicture(board), c.after);
    }
}

TEST(RulesBoard, TheHintScansTheBottomRowFirstAndSinglesLeaveNoMove) {
    const RulesBoard board = fromPicture({
        "55.",
        "123",
    });
    Cell first;
    ASSERT_TRUE(board.firstMove(first));
    EXPECT_EQ(first.row, 1);
    EXPECT_EQ(first.col, 0);
    const RulesBoard singles = fromPicture({"121", "212"});
    EXPECT_FALSE(singles.hasMove());
    EXPECT_FALSE(singles.firstMove(first));
    std::vector<RulesBoard::Move> moves;
    singles.moves(moves);
    EXPECT_TRUE(moves.empty());
    EXPECT_EQ(singles.blocksLeft(), 6);
}

// The round deals cell by cell through dealEach and the lab through deal: the same draws, position for
// position. A deal asked for more than the largest side keeps that side, as many blocks as it holds,
// and still draws for every position asked, so the draws after it are the game's.
TEST(RulesBoard, DealKeepsItsSidesAndDrawsAsTheCellByCellDeal) {
    struct Case {
        int rows, cols;
    };
    for (const Case c : {Case{RulesBoard::ROWS, RulesBoard::COLS}, Case{3, 5}, Case{20, 20}, Case{16, 30}}) {
        SCOPED_TRACE(std::to_string(c.rows) + " x " + std::to_string(c.cols));
        GameRandom forDeal(99);
        GameRandom forEach(99);
        const RulesBoard board =
            RulesBoard::deal([&forDeal](const int n) { return forDeal.getRandom(n); }, c.rows, c.cols);
        const int rows = std::min(c.rows, RulesBoard::MAX_SIDE);
        const int cols = std::min(c.cols, RulesBoard::MAX_SIDE);
        ASSERT_EQ(board.rows(), rows);
        ASSERT_EQ(board.cols(), cols);
        EXPECT_EQ(board.blocksLeft(), rows * cols);
        int put = 0;
        RulesBoard::dealEach([&forEach](const int n) { return forEach.getRandom(n); }, c.rows, c.cols,
                             [&](const int row, const int col, const int colour) {
                                 ++put;
                                 if (row < rows && col < cols) {
                                     EXPECT_EQ(board.at(row, col), colour) << row << "," << col;
                                 }
                             });
        EXPECT_EQ(put, c.rows * c.cols);
        EXPECT_EQ(forDeal.getRandom(1000), forEach.getRandom(1000));
    }
}

TEST(LevelRun, TheScoreCarriesAndTheTargetIsForTheTotal) {
    // One pair and a lone block: 20 points and a bonus of 1800 for the one left.
    const RulesBoard board = fromPicture({"..", "2.", "23"});
    const Chooser hint = [](const RulesBoard& b) {
        Cell c;
        b.firstMove(c);
        return c;
    };
    struct Case {
        int level, carried;
        bool cleared;
    };
    for (const Case c : {Case{1, 0, true}, Case{2, 1179, false}, Case{2, 1180, true}, Case{9, 25180, true}}) {
        const LevelOutcome out = playLevel(board, c.level, c.carried, hint);
        EXPECT_EQ(out.points, 20);
        EXPECT_EQ(out.left, 1);
        EXPECT_EQ(out.bonus, 1800);
        EXPECT_EQ(out.scoreAfter, c.carried + 1820);
        EXPECT_EQ(out.cleared, c.cleared) << c.level << " " << c.carried;
    }
    // A game goes on while levels are cleared, and stops at the first that is not.
    GameRandom random(5);
    const std::vector<LevelOutcome> game = playGame(random, hint, 30);
    ASSERT_FALSE(game.empty());
    for (size_t i = 1; i < game.size(); ++i) {
        EXPECT_TRUE(game[i - 1].cleared);
        EXPECT_EQ(game[i].scoreBefore, game[i - 1].scoreAfter);
        EXPECT_EQ(game[i].level, game[i - 1].level + 1);
    }
    EXPECT_TRUE(!game.back().cleared || game.size() == 30u);
}

TEST(LabRun, TheTableCountsReachedClearedAndLevelsWonBeforeTheFirstTap) {
    const auto outcome = [](const int level, const int before, const int after) {
        LevelOutcome o;
        o.level = level;
        o.target = levelTarget(level);
        o.scoreBefore = before;
        o.scoreAfter = after;
        o.points = after - before;
        o.cleared = after >= o.target;
        return o;
    };
    const std::vector<std::vector<LevelOutcome>> games = {
        {outcome(1, 0, 900)},
        {outcome(1, 0, 3500), outcome(2, 3500, 4000), outcome(3, 4000, 4500)},
        {outcome(1, 0, 1500), outcome(2, 1500, 2000)},
    };
    const StrengthTable t = tabulate("x", games, 4);
    EXPECT_EQ(t.lastLevel, (std::vector<int>{1, 3, 2}));
    EXPECT_EQ(t.levels[0].reached, 3);
    EXPECT_EQ(t.levels[0].cleared, 2);
    EXPECT_EQ(t.levels[0].medianMargin, 500);
    EXPECT_EQ(t.levels[1].reached, 2);
    EXPECT_EQ(t.levels[1].cleared, 1);
    EXPECT_EQ(t.levels[1].wonBeforeTap, 1);
    EXPECT_EQ(t.levels[2].cleared, 0);
    EXPECT_EQ(t.levels[3].reached, 0);
    EXPECT_EQ(median({}), 0);
    EXPECT_EQ(median({4, 1, 3, 2}), 2);
}

TEST(Players, EveryStrengthPlaysWholeGamesOfGroupsOnlyAndTheSameSeedPlaysTheSameGame) {
    PlayerOptions options;
    options.playoutBudget = 300;
    for (const std::string& strength : playerStrengths()) {
        SCOPED_TRACE(strength);
        const std::vector<LevelOutcome> a = playLabGame(strength, 3, 3, options);
        const std::vector<LevelOutcome> b = playLabGame(strength, 3, 3, options);
        ASSERT_FALSE(a.empty());
        ASSERT_EQ(a.size(), b.size());
        for (size_t i = 0; i < a.size(); ++i) {
            EXPECT_EQ(a[i].scoreAfter, b[i].scoreAfter);
            // Every move popped a group of two or more, worth at least 20.
            EXPECT_GE(a[i].points, 20 * a[i].moves);
        }
    }
    EXPECT_EQ(makePlayer("nmcs4"), nullptr);
}

TEST(Players, TheSearcherBeatsGreedyPlayOnPuzzleBoards) {
    PlayerOptions options;
    options.scoring = Scoring{Scoring::Kind::Puzzle};
    long greedy = 0;
    long nested = 0;
    for (unsigned int seed = 1; seed <= 3; ++seed) {
        GameRandom random(seed);
        const RulesBoard board = RulesBoard::dealUniform(random, 15, 15, 5);
        const std::unique_ptr<Player> player = makePlayer("greedy", options);
        const LevelOutcome out = playLevel(
            board, 1, 0, [&player](const RulesBoard& b) { return player->choose(b); }, options.scoring);
        greedy += out.points + out.bonus;
        options.seed = seed;
        const SearchResult found = nestedSearch(board, 1, options);
        // The moves found replay to the score claimed.
        RulesBoard replay = board;
        int points = 0;
        for (const Cell c : found.moves) {
            const int removed = replay.pop(c);
            ASSERT_GE(removed, 2);
            points += options.scoring.groupPoints(removed);
        }
        EXPECT_FALSE(replay.hasMove());
        EXPECT_EQ(points + options.scoring.bonus(replay.blocksLeft()), found.score);
        nested += found.score;
    }
    EXPECT_GT(nested, 2 * greedy);
}

}  // namespace
