/*
 * Checks when the game-over event accepts: with no board to play on, or with a board where no two
 * edge neighbours share a colour. Each case builds its stack, registers the round's events, moves
 * the clock on and asks the event once. A separate test covers how often the event may answer.
 */
#include "game/OverEventPop.h"

#include <gtest/gtest.h>

#include "game/Board.h"
#include "game/EventControl.h"
#include "game/GameObjBase.h"
#include "game/Slot.h"
#include "widgets/HudKit.h"

namespace {

using hudkit::HudTest;

enum class Layout {
    NothingOnTheStack,
    RoundWithoutBoard,
    DealtBoard,
    NoTwoNeighboursAlike,
    OnePairLeft,
};

class OverTest : public HudTest {
protected:
    // Recolours every block so that edge neighbours always differ: a board without a move.
    void checkerBoard() {
        for (int row = 0; row < Board::maxRow; ++row) {
            for (int col = 0; col < Board::maxCol; ++col) {
                // A step to an edge neighbour changes row + col by one and so flips the colour:
                // (4, 3) gets 1 + 7 % 2 = 2, (4, 4) gets 1 + 8 % 2 = 1.
                block(row, col)->setColor(1 + (row + col) % 2);
            }
        }
    }
    // Needs startRound first: until then `board_` is null.
    GameObjBase* block(const int row, const int col) {
        GameObjBase* const chip = board_->getSlot(row, col)->getChip();
        EXPECT_NE(chip, nullptr) << row << "," << col;
        return chip;
    }

    void build(const Layout setup) {
        switch (setup) {
            case Layout::NothingOnTheStack:
                break;
            case Layout::RoundWithoutBoard:
                Scene::addLayer(new gamekit::TestRound);
                break;
            case Layout::DealtBoard:
                startRound();
                break;
            case Layout::NoTwoNeighboursAlike:
                startRound();
                checkerBoard();
                break;
            case Layout::OnePairLeft:
                startRound();
                checkerBoard();
                // Turns (4, 3) from colour 2 to 1, which its edge neighbours have, so a move
                // exists again.
                block(4, 3)->setColor(block(4, 4)->getColor());
                break;
        }
    }
};

TEST_F(OverTest, OverWhenNoGroupOfTwoIsLeftOrThereIsNoBoard) {
    struct Case {
        Layout setup;
        bool over;
        const char* name;
    };
    for (const Case c : {Case{Layout::NothingOnTheStack, true, "nothing on the stack"},
                         {Layout::RoundWithoutBoard, true, "a round without a board"},
                         {Layout::DealtBoard, false, "a freshly dealt board"},
                         {Layout::NoTwoNeighboursAlike, true, "no two neighbours alike"},
                         {Layout::OnePairLeft, false, "one pair left"}}) {
        Scene::reset();
        ObjControl::clear();
        EventControl::clear();
        // Otherwise it would still point to the previous case's board.
        board_ = nullptr;
        build(c.setup);
        registerEvents(1, 0);
        // 120 frames of 1/60 s are two seconds, past the one-second gate, so the answer depends on
        // the board alone.
        clockTo(clockFrame() + 120);
        EXPECT_EQ(EventControl::getEvent(OverEventPop::TYPE)->acceptEvent(), c.over) << c.name;
    }
}

TEST_F(OverTest, OverIsAskedAtMostOnceASecond) {
    registerEvents(1, 0);
    expectOneSecondGate(*EventControl::getEvent(OverEventPop::TYPE));
}

}  // namespace
