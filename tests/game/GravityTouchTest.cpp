#include "game/GravityTouch.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "FragmentKit.h"
#include "game/Board.h"
#include "game/PopBubble.h"
#include "graphics/Vec2.h"
#include "scene/Scene.h"
#include "sprite/FSprite.h"

namespace {

using fragmentkit::BareBlock;
using fragmentkit::FragmentTest;

class GravityTouchTest : public FragmentTest {
protected:
    struct Placed {
        const char* name;
        float x, y;
        // The display offset a full push gives it.
        float gx, gy;
    };

    // Blocks around a finger at (320, 480).
    void SetUp() override {
        FragmentTest::SetUp();
        startEmptyRound();
        round_->addChild(gravity_ = new GravityTouch);
        for (const Placed& p : placed_) {
            blocks_.push_back(placeBlock(p.x, p.y));
        }
    }

    void expectOffsets(const float scale) {
        for (size_t i = 0; i < placed_.size(); ++i) {
            SCOPED_TRACE(placed_[i].name);
            EXPECT_NEAR(blocks_[i]->gravityX, placed_[i].gx * scale, 1e-3f);
            EXPECT_NEAR(blocks_[i]->gravityY, placed_[i].gy * scale, 1e-3f);
        }
    }

    const std::vector<Placed> placed_ = {
        // At the finger itself the direction is undefined and counts as 0 degrees.
        {"under the finger", 320, 480, 25, 0},
        {"100 to the right", 420, 480, 20, 0},
        {"100 below", 320, 380, 0, -20},
        {"250 up-left", 170, 680, -7.5f, 10},
        {"exactly 500 away", 620, 880, 0, 0},
        {"just past 500, inside the look-up's extra unit", 620, 881, 0, 0},
        {"600 away", 320, -120, 0, 0},
    };
    GravityTouch* gravity_ = nullptr;
    std::vector<BareBlock*> blocks_;
};

TEST_F(GravityTouchTest, AFingerHeldOnABlockPushesTheBlocksAroundItAway) {
    Scene::touchDown(320, 480);
    // The push builds up over the first 0.05 s of the hold.
    float previous = -1.0f;
    for (int f = 0; f < 3; ++f) {
        frame();
        EXPECT_GT(blocks_[1]->gravityX, previous);
        EXPECT_LT(blocks_[1]->gravityX, 20.0f);
        previous = blocks_[1]->gravityX;
    }
    frame(3);
    expectOffsets(1.0f);

    // Once the finger is up, nothing sets the offsets again and they spring back.
    Scene::touchUp(320, 480);
    frame();
    expectOffsets(0.5f);
    frame(8);
    expectOffsets(0.0f);
}

TEST_F(GravityTouchTest, AFingerAwayFromEveryBlockPushesNothingAndItsHoldStartsOverOnABlock) {
    // 100 units from the nearest block centre: over an emptied part of the board.
    Scene::touchDown(320, 580);
    frame(30);
    expectOffsets(0.0f);

    // Half a second of holding counts for nothing: on a block the push starts from zero.
    Scene::touchMove(320, 480);
    frame();
    const float oneFrame = 500.0f / 60.0f;
    EXPECT_NEAR(blocks_[1]->gravityX, 0.8f * oneFrame, 0.5f);
    EXPECT_NEAR(blocks_[1]->gravityY, 0.0f, 1e-3f);
}

TEST_F(GravityTouchTest, OnlyAFingerThatIsDownPushes) {
    // Rest on a block without pressing: the finger went up there.
    Scene::touchDown(320, 480);
    Scene::touchUp(320, 480);
    frame(10);
    expectOffsets(0.0f);
}

using GravityTouchOnBoardTest = FragmentTest;

TEST_F(GravityTouchOnBoardTest, TheDealtBlocksDrawPushedAwayFromTheHeldFinger) {
    Board* const board = startRound();
    auto* const gravity = new GravityTouch;
    // After the board, as in the round: the blocks have halved their offsets before the push sets them.
    round_->addChild(gravity);
    const Vec2 finger = board->gridToView(4, 4);
    // Straight to the layer: through the stack the tap would pop the block's group.
    gravity->touchDown(finger.x, finger.y);
    frame(6);
    const std::vector<GameObjBase*> blocks = objectsOfType(PopBubble::TYPE);
    ASSERT_EQ(blocks.size(), 90u);
    for (const GameObjBase* const block : blocks) {
        const float dx = block->x - finger.x;
        const float dy = block->y - finger.y;
        const float length = std::sqrt(dx * dx + dy * dy);
        SCOPED_TRACE(testing::Message() << "block at " << block->x << ", " << block->y);
        const float m = (1.0f - length / 500.0f) * 25.0f;
        // The block under the finger has no direction away from it and goes along +x.
        EXPECT_NEAR(block->gravityX, length == 0.0f ? 25.0f : dx / length * m, 1e-3f);
        EXPECT_NEAR(block->gravityY, length == 0.0f ? 0.0f : dy / length * m, 1e-3f);
        ASSERT_NE(block->sprite, nullptr);
        EXPECT_NEAR(block->sprite->getX(), block->x + block->gravityX, 1e-3f);
        EXPECT_NEAR(block->sprite->getY(), block->y + block->gravityY, 1e-3f);
    }
}

}  // namespace
