// The eight block sprites the resource build makes from assets/content/blocks/ (block.json and art/),
// loaded as the game loads them and drawn into a headless surface: motions, image size and placement,
// hit area in every frame, the idle hint's length and brightness, colours far apart, and a contact sheet
// for people to look at (build/screenshots/contact-blocks.png).
#include <GLES2/gl2.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/Backend.h"
#include "engine/FileUtils.h"
#include "graphics/GraphicsGL.h"
#include "graphics/TextureGL.h"
#include "sprite/BoxCollide.h"
#include "sprite/FItem.h"
#include "sprite/FOpenSprite.h"
#include "sprite/FPixel.h"
#include "sprite/FSprite.h"
#include "sprite/FSpriteSoul.h"
#include "support/ReadBack.h"
#include "support/SpritePlay.h"
#include "support/TestWorld.h"

namespace {

using spriteplay::clear;
using spriteplay::drawAt;

constexpr int kWidth = 640;
constexpr int kHeight = 480;
constexpr int kCell = 60;
constexpr int kFirstKind = 1000;
constexpr int kKinds = 8;
// The board's colour behind the blocks, for the contact sheet.
constexpr float kBoard[3] = {18 / 255.0f, 28 / 255.0f, 70 / 255.0f};

using readback::Rect;
using readback::Rgba;

class ContentBlocks : public testworld::WorldTest {
protected:
    testworld::Options worldOptions() const override {
        testworld::Options options;
        options.width = kWidth;
        options.height = kHeight;
        return options;
    }

    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(WorldTest::SetUp());
        for (int kind = kFirstKind; kind < kFirstKind + kKinds; ++kind) {
            const std::string dir =
                testworld::builtResources() + "/base/sprite/bubble/" + std::to_string(kind) + "/";
            FSpriteSoul* const soul = FOpenSprite::load(dir.c_str());
            ASSERT_NE(soul, nullptr) << dir;
            blocks_.push_back(std::make_unique<FSprite>(soul));
        }
    }

    void TearDown() override {
        blocks_.clear();
        WorldTest::TearDown();
    }

    std::vector<std::unique_ptr<FSprite>> blocks_;
};

int brightness(const Rgba c) {
    return c.r + c.g + c.b;
}

}  // namespace

TEST_F(ContentBlocks, EachBlockIsOneSixtyPixelCellThatItsHitAreaCoversInEveryFrame) {
    const int x = 80;
    const int y = 190;
    for (int k = 0; k < kKinds; ++k) {
        SCOPED_TRACE(kFirstKind + k);
        FSprite* const block = blocks_[k].get();
        const std::vector<std::string>& motions = block->getMotionNames();
        for (const char* motion : {"stand", "flash"}) {
            EXPECT_NE(std::find(motions.begin(), motions.end(), motion), motions.end()) << motion;
        }
        const FItem* const face = block->getSpriteSoul()->getItem("face");
        ASSERT_NE(face, nullptr);
        ASSERT_NE(face->getPixel(), nullptr);
        ASSERT_NE(face->getPixel()->getTexture(), nullptr);
        EXPECT_EQ(face->getPixel()->getTexture()->getWidth(), kCell);
        EXPECT_EQ(face->getPixel()->getTexture()->getHeight(), kCell);

        // The picture fills its cell, centred on the sprite's origin, and stays inside it.
        clear();
        drawAt(block, "stand", 0, x, y);
        const Rect ink = readback::inked(kWidth, kHeight);
        EXPECT_GE(ink.left, x - kCell / 2);
        EXPECT_LE(ink.right, x + kCell / 2);
        EXPECT_GE(ink.bottom, y - kCell / 2);
        EXPECT_LE(ink.top, y + kCell / 2);
        EXPECT_GE(ink.right - ink.left, kCell - 4) << ink;
        EXPECT_GE(ink.top - ink.bottom, kCell - 4) << ink;

        // A tap anywhere on the cell takes the block, and one beside the cell does not, in every frame.
        struct Probe {
            int dx, dy;
            bool hit;
        };
        for (const char* motion : {"stand", "flash"}) {
            block->setMotion(motion);
            for (int frame = 0; frame < 200; ++frame) {
                SCOPED_TRACE(std::string(motion) + " frame " + std::to_string(frame));
                for (const Probe p : {Probe{0, 0, true}, Probe{-27, -27, true}, Probe{27, 27, true},
                                      Probe{-27, 27, true}, Probe{27, -27, true}, Probe{-40, 0, false},
                                      Probe{40, 0, false}, Probe{0, -40, false}, Probe{0, 40, false}}) {
                    BoxCollide probe(x + p.dx, y + p.dy);
                    EXPECT_EQ(block->isCollision(&probe) != 0, p.hit) << p.dx << ", " << p.dy;
                }
                if (block->isOver()) {
                    break;
                }
                block->nextFrame();
            }
        }
    }
}

TEST_F(ContentBlocks, TheIdleHintLastsHalfASecondAndPlainlyLightsTheBlock) {
    const int x = 320;
    const int y = 240;
    for (int k = 0; k < kKinds; ++k) {
        SCOPED_TRACE(kFirstKind + k);
        FSprite* const block = blocks_[k].get();
        block->setMotion("flash");
        int frames = 1;
        while (!block->isOver() && frames < 1000) {
            block->nextFrame();
            ++frames;
        }
        EXPECT_GE(frames, 20);
        EXPECT_LE(frames, 40);

        // Off the symbol, in the lower body: the hint starts and ends as the standing block and peaks
        // well above it in the middle.
        const int px = x - 18;
        const int py = y - 18;
        clear();
        drawAt(block, "stand", 0, x, y);
        const int still = brightness(readback::pixel(px, py));
        clear();
        drawAt(block, "flash", 0, x, y);
        EXPECT_NEAR(brightness(readback::pixel(px, py)), still, 12);
        clear();
        drawAt(block, "flash", frames / 2, x, y);
        EXPECT_GE(brightness(readback::pixel(px, py)), still + 60);
        clear();
        drawAt(block, "flash", frames - 1, x, y);
        EXPECT_NEAR(brightness(readback::pixel(px, py)), still, 24);
    }
}

TEST_F(ContentBlocks, TheEightColoursAreFarApart) {
    // The body colour at the same spot of every block, away from the symbol and the sheen.
    std::vector<Rgba> body;
    for (int k = 0; k < kKinds; ++k) {
        clear();
        drawAt(blocks_[k].get(), "stand", 0, 320, 240);
        body.push_back(readback::pixel(320 - 18, 240 - 18));
    }
    for (int a = 0; a < kKinds; ++a) {
        for (int b = a + 1; b < kKinds; ++b) {
            const int distance = std::abs(body[a].r - body[b].r) + std::abs(body[a].g - body[b].g) +
                                 std::abs(body[a].b - body[b].b);
            EXPECT_GE(distance, 90) << kFirstKind + a << " " << body[a] << " vs " << kFirstKind + b << " "
                                    << body[b];
        }
    }
}

TEST_F(ContentBlocks, ContactSheetOnTheBoard) {
    // Rows from the top: standing, the hint at four frames, then fragment sizes.
    const int left = 40 + kCell / 2;
    const int pitch = 72;
    const int topRow = kHeight - 20 - kCell / 2;
    clear(kBoard[0], kBoard[1], kBoard[2]);
    for (int k = 0; k < kKinds; ++k) {
        FSprite* const block = blocks_[k].get();
        const int x = left + k * pitch;
        block->setScaled(1, 1);
        drawAt(block, "stand", 0, x, topRow);
        const int hintFrames[] = {4, 10, 15, 22};
        for (int row = 0; row < 4; ++row) {
            drawAt(block, "flash", hintFrames[row], x, topRow - (row + 1) * pitch);
        }
        const float scales[] = {0.2f, 0.12f, 0.05f};
        for (int s = 0; s < 3; ++s) {
            block->setScaled(scales[s], scales[s]);
            drawAt(block, "stand", 0, x - 20 + s * 18, topRow - 5 * pitch);
        }
        block->setScaled(1, 1);
    }
    const Rgba background = readback::pixel(5, 5);
    EXPECT_FALSE(readback::pixel(left, topRow) == background);
    const std::string shots = std::string(QUARVEL_BINARY_DIR) + "/screenshots";
    std::filesystem::create_directories(shots);
    GraphicsGL::flush();
    EXPECT_TRUE(engine::writeScreenshot(shots + "/contact-blocks.png", kWidth, kHeight));
}
