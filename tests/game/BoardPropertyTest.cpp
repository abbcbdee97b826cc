// Whole games on dealt boards, tapped at random until no move is left: after every tap has played out,
// the board must be exactly what a plain model of popping, falling and closing columns predicts, the cells
// and blocks must point at each other one to one, and the score must be the sum of 5 n^2 over the pops.
#include <gtest/gtest.h>

#include <map>
#include <random>
#include <vector>

#include "BoardKit.h"
#include "data/Util.h"
#include "game/ObjControl.h"
#include "game/Slot.h"

namespace {

using boardkit::BoardGame;
using boardkit::Cell;
using boardkit::kCols;
using boardkit::kRows;
using boardkit::Layout;

class RandomPlay : public BoardGame {
protected:
    void newRound(const unsigned int seed) {
        clearRound();
        Util::seedRandom(seed);
        Util::randomIndex = 0;
        startRound();
        registerEvents(1, 0);
    }

    // The links between cells and blocks are one to one, no block hangs over an empty cell, and no empty
    // column stands left of one with blocks.
    void expectWhole() const {
        std::map<const GameObjBase*, int> holders;
        for (int row = 0; row < kRows; ++row) {
            for (int col = 0; col < kCols; ++col) {
                const Slot* const cell = board_->getSlot(row, col);
                const GameObjBase* const chip = cell->getChip();
                if (chip == nullptr) {
                    continue;
                }
                ++holders[chip];
                EXPECT_EQ(chip->getParentSlot(), cell) << Cell{row, col};
                EXPECT_FALSE(chip->dead) << Cell{row, col};
                if (row > 0) {
                    EXPECT_NE(blockAt(row - 1, col), nullptr)
                        << "a block hangs over the empty cell " << Cell{row - 1, col};
                }
            }
        }
        const std::vector<GameObjBase*> all = blocks();
        EXPECT_EQ(holders.size(), all.size());
        for (const GameObjBase* const b : all) {
            EXPECT_EQ(holders[b], 1) << "a block is held by " << holders[b] << " cells";
        }
        for (int col = 1; col < kCols; ++col) {
            if (!board_->checkNullCol(col)) {
                EXPECT_FALSE(board_->checkNullCol(col - 1)) << "column " << col - 1 << " was left open";
            }
        }
    }
};

TEST_F(RandomPlay, EveryTapLeavesTheBoardTheModelPredictsUntilNoMoveIsLeft) {
    for (unsigned int seed = 1; seed <= 40; ++seed) {
        SCOPED_TRACE(seed);
        newRound(seed);
        std::mt19937 chooser(seed);
        int expectedScore = 0;
        ASSERT_EQ(settle(0), 0) << "a dealt board stands still";
        for (int taps = 0;; ++taps) {
            ASSERT_LT(taps, 500) << "the game did not run out of moves";
            expectWhole();
            const Layout before = layout();
            const bool moveLeft = boardkit::hasPair(before);
            ASSERT_EQ(board_->getAnableTouchList().empty(), !moveLeft) << boardkit::show(picture());
            if (!moveLeft) {
                break;
            }

            std::vector<Cell> occupied;
            std::vector<std::vector<Cell>> groups;
            std::vector<std::vector<bool>> grouped(kRows, std::vector<bool>(kCols, false));
            for (int row = 0; row < kRows; ++row) {
                for (int col = 0; col < kCols; ++col) {
                    if (before[row][col] == nullptr) {
                        continue;
                    }
                    occupied.push_back({row, col});
                    if (grouped[row][col]) {
                        continue;
                    }
                    const std::vector<Cell> g = boardkit::floodGroup(before, {row, col});
                    for (const Cell& c : g) {
                        grouped[c.row][c.col] = true;
                    }
                    if (g.size() >= 2) {
                        groups.push_back(g);
                    }
                }
            }
            // Mostly a block of a group; now and then any block, singles included.
            Cell target;
            if (chooser() % 4 == 0) {
                target = occupied[chooser() % occupied.size()];
            } else {
                const std::vector<Cell>& g = groups[chooser() % groups.size()];
                target = g[chooser() % g.size()];
            }
            const std::vector<Cell> group = boardkit::floodGroup(before, target);
            const bool pops = group.size() >= 2;

            tapCell(target.row, target.col);
            ASSERT_GE(settle(900), 0) << "tap " << taps << " at " << target << " did not play out\n"
                                      << boardkit::show(picture());
            const Layout want = pops ? boardkit::afterPop(before, group) : before;
            ASSERT_EQ(layout(), want) << "tap " << taps << " at " << target << "\n"
                                      << boardkit::show(picture());
            if (pops) {
                const int n = static_cast<int>(group.size());
                expectedScore += 5 * n * n;
            }
            ASSERT_EQ(scoreEvent()->getScore(), expectedScore);
        }
        EXPECT_TRUE(board_->getAnableTouchList().empty());
    }
}

}  // namespace
