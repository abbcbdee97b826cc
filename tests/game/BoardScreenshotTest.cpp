// Pictures of the board as a player sees it, written to <build>/screenshots/ for people to look at: a dealt
// board, a group popping with its fragments in the air, blocks falling into the gap, a column closing. The
// checks read back what was drawn where blocks are and are not.
#include <GLES2/gl2.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "BoardKit.h"
#include "engine/Backend.h"
#include "game/FuritPiece.h"
#include "game/LinkSearch.h"
#include "graphics/GraphicsGL.h"
#include "support/ReadBack.h"

namespace {

using boardkit::BoardGame;
using boardkit::Cell;
using readback::Rgba;

// The backdrop the pictures are drawn on; no block has this colour.
const Rgba kBackdrop{20, 24, 40, 255};

class BoardPictures : public BoardGame {
protected:
    // Draws the frame as it stands on the backdrop and writes it out.
    void shoot(const std::string& name) {
        glClearColor(kBackdrop.r / 255.0f, kBackdrop.g / 255.0f, kBackdrop.b / 255.0f, 1.0f);
        GraphicsGL::flush();
        glClear(GL_COLOR_BUFFER_BIT);
        Scene::draw();
        const std::string dir = std::string(QUARVEL_BINARY_DIR) + "/screenshots";
        std::filesystem::create_directories(dir);
        GraphicsGL::flush();
        EXPECT_TRUE(engine::writeScreenshot(dir + "/" + name, gamekit::kWidth, gamekit::kHeight));
    }

    bool drawnAt(const int row, const int col) {
        const Vec2 at = board_->gridToView(row, col);
        return !(readback::pixel(static_cast<int>(at.x) + 12, static_cast<int>(at.y) - 12) == kBackdrop);
    }

    // The largest group on the board, for a lively picture.
    GameObjBase* largestGroup() const {
        GameObjBase* best = nullptr;
        size_t size = 0;
        for (GameObjBase* const b : blocks()) {
            const size_t n = LinkSearch::search(b).size();
            if (n > size) {
                size = n;
                best = b;
            }
        }
        return best;
    }
};

TEST_F(BoardPictures, DealPopFallAndCloseAColumn) {
    Util::seedRandom(7);
    Util::randomIndex = 0;
    startRound();
    shoot("board-dealt.png");
    for (int row = 0; row < boardkit::kRows; ++row) {
        for (int col = 0; col < boardkit::kCols; ++col) {
            EXPECT_TRUE(drawnAt(row, col)) << Cell{row, col};
        }
    }

    GameObjBase* const tapped = largestGroup();
    ASSERT_NE(tapped, nullptr);
    const Cell at = cellOf(tapped);
    const size_t popped = LinkSearch::search(tapped).size();
    ASSERT_GE(popped, 2u);
    tapCell(at.row, at.col);
    for (int i = 0; i < 4; ++i) {
        step();
    }
    shoot("board-pop.png");
    EXPECT_EQ(objectsOfType(FuritPiece::TYPE).size(), 10 * popped);
    for (int i = 0; i < 5; ++i) {
        step();
    }
    shoot("board-fall.png");
    ASSERT_GE(settle(600), 0);
    // The fragments rest and fade away first, so that only blocks are in the later pictures.
    for (int i = 0; i < 1200 && !objectsOfType(FuritPiece::TYPE).empty(); ++i) {
        step();
    }
    ASSERT_TRUE(objectsOfType(FuritPiece::TYPE).empty());

    // A whole column taken out of the middle: the right side slides over.
    boardkit::Picture p = picture();
    for (int row = 0; row < boardkit::kRows; ++row) {
        p = boardkit::mark(p, {{row, 4}}, '.');
    }
    layBlocks(p);
    for (int i = 0; i < 3; ++i) {
        step();
    }
    shoot("board-close.png");
    ASSERT_GE(settle(600), 0);
    shoot("board-closed.png");
    for (int row = 0; row < boardkit::kRows; ++row) {
        EXPECT_FALSE(drawnAt(row, boardkit::kCols - 1)) << "the last column should be empty, row " << row;
    }
}

}  // namespace
