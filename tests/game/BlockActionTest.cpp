// The block's actions on a real board: the pop with its fragments and sound, the fall one cell at a time
// with its landing sound, and the hint flash.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "BoardKit.h"
#include "game/FuritPiece.h"
#include "game/ObjControl.h"
#include "game/PopBubble.h"
#include "game/Slot.h"

namespace {

using boardkit::BoardGame;
using boardkit::Cell;
using boardkit::checkerboard;
using boardkit::mark;
using boardkit::Picture;

class BlockLife : public BoardGame {};

TEST_F(BlockLife, PopCannotBeTurnedIntoAnythingElse) {
    startPicture(mark(checkerboard(), {{3, 4}, {4, 4}}, '1'));
    tapCell(3, 4);
    for (GameObjBase* const b : {blockAt(3, 4), blockAt(4, 4)}) {
        for (const int other : {PopBubble::FALL, PopBubble::FLASH, PopBubble::STAND, PopBubble::DEAD}) {
            b->changeAction(other);
            EXPECT_EQ(b->getActionType(), PopBubble::DEAD) << "asked for " << other;
        }
        EXPECT_FALSE(b->isStop());
    }
}

TEST_F(BlockLife, PopThrowsTenFragmentsPerBlockFromItsPlaceWithOneSound) {
    struct Case {
        const char* name;
        std::vector<Cell> group;
    };
    for (const Case& c :
         {Case{"pair", {{3, 4}, {4, 4}}}, Case{"row of five", {{0, 0}, {0, 1}, {0, 2}, {0, 3}, {0, 4}}}}) {
        SCOPED_TRACE(c.name);
        clearRound();
        startPicture(mark(checkerboard(), c.group, '6'));
        std::map<std::pair<int, int>, int> expected;
        for (const Cell& cell : c.group) {
            const GameObjBase* const b = blockAt(cell);
            expected[{static_cast<int>(b->x), static_cast<int>(b->y)}] = 0;
        }

        tapCell(c.group.front().row, c.group.front().col);
        // Fragments are made as the pop starts, inside the tap.
        const std::vector<GameObjBase*> pieces = objectsOfType(FuritPiece::TYPE);
        EXPECT_EQ(pieces.size(), 10 * c.group.size());
        for (GameObjBase* const piece : pieces) {
            const auto at = expected.find({static_cast<int>(piece->x), static_cast<int>(piece->y)});
            ASSERT_NE(at, expected.end()) << piece->x << "," << piece->y;
            ++at->second;
            EXPECT_EQ(piece->getColor(), 6);
            EXPECT_EQ(piece->getActionType(), FuritPiece::FLY);
            const int speed = static_cast<int>(piece->getSpeed());
            EXPECT_EQ(piece->getSpeed(), static_cast<float>(speed));
            EXPECT_EQ(speed % 10, 0);
            EXPECT_GE(speed, 50);
            EXPECT_LE(speed, 490);
            EXPECT_GE(piece->angle, 60.0f);
            EXPECT_LE(piece->angle, 119.0f);
        }
        for (const auto& [where, n] : expected) {
            EXPECT_EQ(n, 10) << where.first << "," << where.second;
        }
        // Every block of the group asks for it in the same frame; the repeat guard lets one through.
        EXPECT_EQ(count("bubble_hit.mp3"), 1);
    }
}

TEST_F(BlockLife, PoppedBlockLeavesItsCellAsItEndsAndTheCellAboveHandsDownTheFrameAfter) {
    startPicture(mark(checkerboard(), {{3, 4}, {4, 4}}, '1'));
    GameObjBase* const above = blockAt(5, 4);
    Slot* const top = board_->getSlot(4, 4);
    const int topId = blockAt(4, 4)->id;
    tapCell(3, 4);
    EXPECT_EQ(top->getChip()->id, topId);

    int frames = 0;
    while (top->getChip() != nullptr && frames < 120) {
        step();
        ++frames;
        // Cells are updated before blocks, so the block above cannot go down in the frame the pop ends.
        EXPECT_EQ(above->getParentSlot(), board_->getSlot(5, 4));
    }
    ASSERT_EQ(top->getChip(), nullptr);
    EXPECT_NE(ObjControl::getGameObj(topId), nullptr) << "deleted one step after it was marked";
    EXPECT_TRUE(ObjControl::getGameObj(topId)->dead);
    step();
    EXPECT_EQ(ObjControl::getGameObj(topId), nullptr);
    EXPECT_EQ(above->getParentSlot(), top);
    EXPECT_EQ(top->getChip(), above);
}

TEST_F(BlockLife, BlocksFallOneCellAtATimeAndSoundOnceWhenTheyLand) {
    struct Case {
        const char* name;
        std::vector<Cell> stack;  // bottom first; column 4 is empty everywhere else
        // Where the bottom block stands when "fall.mp3" is first asked for. A block that arrives on a
        // block counts as landed even while that one falls on, so a stack sounds one cell early; the
        // repeat guard then swallows the real landing five frames later.
        int soundRow;
    };
    for (const Case& c :
         {Case{"one block", {{2, 4}}, 0}, Case{"a stack of three", {{2, 4}, {3, 4}, {4, 4}}, 1}}) {
        SCOPED_TRACE(c.name);
        clearRound();
        Picture p = checkerboard();
        for (int row = 0; row < boardkit::kRows; ++row) {
            p = mark(p, {{row, 4}}, '.');
        }
        p = mark(p, c.stack, '1');
        startPicture(p);
        std::vector<GameObjBase*> falling;
        for (const Cell& cell : c.stack) {
            falling.push_back(blockAt(cell));
        }
        GameObjBase* const bottom = falling.front();
        const Slot* const soundCell = board_->getSlot(c.soundRow, 4);

        bool sounded = false;
        for (int frame = 0; frame < 60; ++frame) {
            std::vector<std::pair<GameObjBase*, std::pair<float, float>>> was;
            for (GameObjBase* const b : falling) {
                was.push_back({b->getParentSlot(), {b->x, b->y}});
            }
            step();
            for (size_t i = 0; i < falling.size(); ++i) {
                const GameObjBase* const oldCell = was[i].first;
                if (falling[i]->getParentSlot() != oldCell) {
                    // Handed down only from exactly on the cell, and only one cell down.
                    EXPECT_EQ(was[i].second.first, oldCell->x) << "frame " << frame;
                    EXPECT_EQ(was[i].second.second, oldCell->y) << "frame " << frame;
                    EXPECT_EQ(falling[i]->getParentSlot(), oldCell->getNearSlot(GameObjBase::DOWN));
                }
            }
            // It never rests between cells: the frame that hands it down also starts its fall.
            if (bottom->isStop()) {
                EXPECT_EQ(bottom->y, bottom->getParentSlot()->y) << "frame " << frame;
            }
            if (!sounded && count("fall.mp3") > 0) {
                sounded = true;
                EXPECT_EQ(bottom->y, soundCell->y) << "frame " << frame << ": sounded away from the landing";
                EXPECT_EQ(bottom->getActionType(), PopBubble::STAND) << "frame " << frame;
            }
        }
        EXPECT_EQ(count("fall.mp3"), 1);
        for (size_t i = 0; i < falling.size(); ++i) {
            EXPECT_EQ(cellOf(falling[i]), (Cell{static_cast<int>(i), 4}));
            EXPECT_EQ(falling[i]->getActionType(), PopBubble::STAND);
        }
        EXPECT_TRUE(standsStill());
    }
}

TEST_F(BlockLife, FlashPlaysOnceThenStandsOrFallsWhenItsCellChanges) {
    struct Case {
        const char* name;
        bool emptyBelow;
    };
    for (const Case& c : {Case{"left alone", false}, Case{"the block below goes", true}}) {
        SCOPED_TRACE(c.name);
        clearRound();
        startPicture(checkerboard());
        GameObjBase* const b = blockAt(1, 4);
        b->changeAction(PopBubble::FLASH);
        EXPECT_EQ(b->getActionType(), PopBubble::FLASH);
        EXPECT_FALSE(b->isStop());
        if (c.emptyBelow) {
            GameObjBase* const below = blockAt(0, 4);
            below->updataParentSlot(nullptr);
            below->dead = true;
            step();
            EXPECT_EQ(b->getActionType(), PopBubble::FALL);
            EXPECT_EQ(b->getParentSlot(), board_->getSlot(0, 4));
        }
        int frames = 0;
        while (b->getActionType() != PopBubble::STAND && frames < 300) {
            step();
            ++frames;
        }
        EXPECT_EQ(b->getActionType(), PopBubble::STAND);
        const Cell home = c.emptyBelow ? Cell{0, 4} : Cell{1, 4};
        EXPECT_EQ(cellOf(b), home);
        EXPECT_EQ(b->x, board_->getSlot(home.row, home.col)->x);
        EXPECT_EQ(b->y, board_->getSlot(home.row, home.col)->y);
    }
}

}  // namespace
