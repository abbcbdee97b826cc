#include "game/TipsEvent.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "game/Board.h"
#include "game/GameObjBase.h"
#include "game/PopBubble.h"
#include "widgets/HudKit.h"

namespace {

using hudkit::HudTest;

struct Quiet {
    // Frame of play before which the tap comes; -1: nobody taps.
    int tapBefore;
    // Frames of play at which the hint starts.
    std::vector<int> hints;
    const char* name;
};

void PrintTo(const Quiet& quiet, std::ostream* out) {
    *out << quiet.name;
}

class TipsTest : public HudTest, public ::testing::WithParamInterface<Quiet> {};

// Twelve seconds of play that start with the clock at 6 s. The hint is seen on the blocks: the first group
// that can pop switches to the flash on the frame the hint is due, and no other block does.
TEST_P(TipsTest, TheHintFlashesTheFirstGroupAfterFiveQuietSeconds) {
    const Quiet& c = GetParam();
    clockTo(6 * 60);
    startRound();
    registerEvents(1, 0);
    const std::vector<GameObjBase*> group = board_->getAnableTouchList();
    ASSERT_GE(group.size(), 2u);

    std::vector<int> hints;
    bool flashing = false;
    for (int played = 0; played < 12 * 60; ++played) {
        if (played == c.tapBefore) {
            // Below the board: the tap only re-arms the hint.
            tap(5.0f, 5.0f);
        }
        frame();
        int flashingBlocks = 0;
        for (GameObjBase* const block : objectsOfType(PopBubble::TYPE)) {
            flashingBlocks += block->getActionType() == PopBubble::FLASH ? 1 : 0;
        }
        bool groupFlashes = true;
        for (GameObjBase* const block : group) {
            groupFlashes = groupFlashes && block->getActionType() == PopBubble::FLASH;
        }
        ASSERT_TRUE(flashingBlocks == 0 || (groupFlashes && flashingBlocks == static_cast<int>(group.size())))
            << "frame " << played << ": " << flashingBlocks << " blocks flash";
        if (groupFlashes && !flashing) {
            hints.push_back(played);
        }
        flashing = groupFlashes;
    }
    EXPECT_EQ(hints, c.hints) << c.name;
    EXPECT_EQ(board_->getAnableTouchList(), group) << "the hint must leave the board as it was";
}

std::string caseName(const ::testing::TestParamInfo<Quiet>& info) {
    const char* const names[] = {"NoTap", "TapAt3s", "TapFirst"};
    return names[info.index];
}

INSTANTIATE_TEST_SUITE_P(
    Taps, TipsTest,
    ::testing::Values(Quiet{-1, {0, 300, 600}, "no tap: at the start, after 5 s and 10 s"},
                      Quiet{180, {0, 480}, "a tap at 3 s moves the 5 s hint to 8 s"},
                      Quiet{0, {300, 600}, "a tap before the first frame of play"}),
    caseName);

}  // namespace
