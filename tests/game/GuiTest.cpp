// The in-round texts drawn into the headless surface and read back: the padded numbers, the bonus line's
// curve and layout, the banners' lives, and a screenshot of the whole heads-up display over its frame.
#include "game/Gui.h"

#include <GLES2/gl2.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/Backend.h"
#include "game/GameKit.h"
#include "graphics/GraphicsGL.h"
#include "graphics/TextureGL.h"
#include "sprite/FSprite.h"
#include "support/ReadBack.h"
#include "support/SpritePlay.h"
#include "widgets/Box.h"

namespace {

using readback::Rect;

constexpr int kX = gamekit::kWidth / 2;
constexpr int kY = gamekit::kHeight / 2;

using Pixels = std::vector<unsigned char>;

Pixels grab() {
    Pixels pixels(static_cast<size_t>(gamekit::kWidth) * gamekit::kHeight * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    GraphicsGL::flush();
    glReadPixels(0, 0, gamekit::kWidth, gamekit::kHeight, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    return pixels;
}

// The smallest rectangle, inside `area`, of the pixels where `a` and `b` differ; all zero when none do.
// With `b` empty, of the pixels of `a` that are not black.
Rect changed(const Pixels& a, const Pixels& b, const Rect area) {
    Rect box{area.right, area.top, area.left, area.bottom};
    for (int y = area.bottom; y < area.top; ++y) {
        for (int x = area.left; x < area.right; ++x) {
            const size_t i = (static_cast<size_t>(y) * gamekit::kWidth + x) * 4;
            const bool differs = b.empty() ? (a[i] || a[i + 1] || a[i + 2])
                                           : !std::equal(a.begin() + i, a.begin() + i + 3, b.begin() + i);
            if (differs) {
                box.left = std::min(box.left, x);
                box.bottom = std::min(box.bottom, y);
                box.right = std::max(box.right, x + 1);
                box.top = std::max(box.top, y + 1);
            }
        }
    }
    return box.right <= box.left ? Rect{} : box;
}

const Rect kScreen{0, 0, gamekit::kWidth, gamekit::kHeight};
// The inner face of the plaques behind the score and the target (assets/content/panels/art/frame_line.svg).
constexpr int kPlaqueFace = 108;

class GuiTest : public gamekit::GameTest {
protected:
    void SetUp() override {
        gamekit::GameTest::SetUp();
        gui = Gui::getInstance();
    }

    // A frame of the round's drawing order, without a board: the line and the frame under the board, then
    // the texts and banners over it.
    void drawRound() {
        spriteplay::clear();
        gui->drawBUI(kX, kY);
        gui->drawUI(kX, kY);
    }

    // The same picture without the texts and banners, to tell them from the frame's plates behind them.
    // Frame line only: the bonus line is not on in the tests that use it.
    Pixels frameOnly() {
        spriteplay::clear();
        gui->drawBUI(kX, kY);
        return grab();
    }

    static std::vector<TextureGL*> gameDigits() { return SpriteList::getGameNumber("num1", 10); }
    static std::vector<TextureGL*> loadDigits() { return SpriteList::getLoadTexList("num1", 10); }

    Gui* gui = nullptr;
};

TEST(GuiText, PadsWithZerosAndKeepsLongerNumbersWhole) {
    struct Case {
        int value;
        int width;
        const char* text;
    };
    for (const Case c : {Case{1234, 6, "001234"},
                         {1234567, 6, "1234567"},
                         {0, 6, "000000"},
                         {999999, 6, "999999"},
                         {7, 2, "07"},
                         {12, 2, "12"},
                         {105, 2, "105"}}) {
        EXPECT_EQ(Gui::padded(c.value, c.width), c.text) << c.value << " to " << c.width;
    }
}

// What the texts look like on screen: each number spans the width of its padded text, the score and the
// target centred over their columns, the level starting right of the centre.
TEST_F(GuiTest, DrawsScoreTargetAndLevelPadded) {
    struct Case {
        int level;
        int score;
        const char* scoreText;
        const char* targetText;
        const char* levelText;
    };
    // Digit rows only: the labels stand on y + 345 (score, target) and right of x - 5 (level).
    const Rect scoreRow{0, kY + 325, kX - 100, kY + 345};
    const Rect targetRow{kX + 100, kY + 325, gamekit::kWidth, kY + 345};
    const Rect levelRow{kX, kY + 298, kX + 120, kY + 325};
    for (const Case c : {Case{7, 1234, "001234", "016000", "07"},
                         {12, 1234567, "1234567", "039000", "12"},
                         {105, 0, "000000", "411000", "105"}}) {
        SCOPED_TRACE(c.scoreText);
        EventControl::clear();
        registerEvents(c.level, c.score);
        gui->init(c.level);
        const Pixels plates = frameOnly();
        drawRound();
        const Pixels shown = grab();
        const auto expectSpan = [&](const Rect row, const char* text, const int left, const int centre) {
            const int w = Util::getNumberWidth(gameDigits(), text, 1.0f, 0);
            const Rect ink = changed(shown, plates, row);
            // Each digit picture has a few clear columns at its sides.
            EXPECT_LE(ink.right - ink.left, w) << text << " inked at " << ink;
            EXPECT_GE(ink.right - ink.left, w - 12) << text << " inked at " << ink;
            if (centre >= 0) {
                EXPECT_NEAR((ink.left + ink.right) / 2, centre, 3) << text << " inked at " << ink;
                // Six digits stay on the face of the frame's plaque, 108 units wide round the column.
                if (std::string(text).size() <= 6) {
                    EXPECT_GE(ink.left, centre - kPlaqueFace / 2) << text << " inked at " << ink;
                    EXPECT_LE(ink.right, centre + kPlaqueFace / 2) << text << " inked at " << ink;
                }
            } else {
                EXPECT_GE(ink.left, left) << text << " inked at " << ink;
                EXPECT_LE(ink.left, left + 6) << text << " inked at " << ink;
            }
        };
        expectSpan(scoreRow, c.scoreText, 0, kX - 240);
        expectSpan(targetRow, c.targetText, 0, kX + 240);
        expectSpan(levelRow, c.levelText, kX + 5, -1);
    }
}

// The bonus line is on for exactly 120 frames: ten fading in, a hundred at full strength, ten fading out;
// the line reads blocks left, the label and the bonus, 15 units apart and centred.
TEST_F(GuiTest, BonusLineFadesOverItsCurveAndIsCentred) {
    registerEvents(1, 0);
    gui->init(1);
    gui->startBonus(0);
    std::vector<float> alphas;
    std::vector<bool> ended;
    Pixels faded;
    Pixels full;
    for (int frame = 0; frame < 125; ++frame) {
        alphas.push_back(gui->bonusLine(kX, kY).alpha);
        ended.push_back(gui->isEndBonus());
        drawRound();
        if (frame == 0) {
            faded = grab();
        } else if (frame == 10) {
            full = grab();
        } else if (frame == 120) {
            EXPECT_EQ(changed(grab(), faded, kScreen), Rect{}) << "after the curve the line shows nothing";
        }
    }
    for (int frame = 0; frame < 125; ++frame) {
        SCOPED_TRACE(frame);
        EXPECT_EQ(ended[frame], frame >= 120);
        if (frame < 10) {
            EXPECT_NEAR(alphas[frame], frame * 0.1f, 1e-6f);
        } else if (frame < 110) {
            EXPECT_EQ(alphas[frame], 1.0f);
        } else if (frame < 120) {
            EXPECT_NEAR(alphas[frame], (120 - frame) * 0.1f, 1e-6f);
        } else {
            EXPECT_EQ(alphas[frame], 0.0f);
        }
    }

    const TextureGL* const label = SpriteList::getGameTexture("laset_bonus_text");
    struct Case {
        int blocks;
        const char* blocksText;
        const char* bonusText;
    };
    for (const Case c : {Case{0, "0", "2000"}, {3, "3", "1400"}, {9, "9", "200"}, {12, "12", "0"}}) {
        SCOPED_TRACE(c.blocks);
        gui->startBonus(c.blocks);
        const Gui::BonusLine line = gui->bonusLine(kX, kY);
        EXPECT_EQ(line.blocks, c.blocksText);
        EXPECT_EQ(line.bonus, c.bonusText);
        const int wn = Util::getNumberWidth(loadDigits(), c.blocksText, 1.0f, -10);
        const int wb = Util::getNumberWidth(loadDigits(), c.bonusText, 1.0f, -10);
        EXPECT_EQ(line.labelX - line.blocksX, wn + 15);
        EXPECT_EQ(line.bonusX - line.labelX, label->getWidth() + 15);
        EXPECT_EQ(line.blocksX, kX - (wn + label->getWidth() + wb + 30) / 2);
        EXPECT_EQ(line.numberY, kY - 12);
        EXPECT_EQ(line.labelY, kY);
    }

    // Drawn, the 0-block line lies inside its layout, about the centre (its pictures have clear margins).
    const Rect ink = changed(full, faded, kScreen);
    gui->startBonus(0);
    const Gui::BonusLine line = gui->bonusLine(kX, kY);
    EXPECT_GE(ink.left, line.blocksX) << ink;
    // The overlap of -10 is not counted in the width for the last digit, but its picture is drawn whole.
    EXPECT_LE(ink.right, line.bonusX + Util::getNumberWidth(loadDigits(), "2000", 1.0f, -10) + 10) << ink;
    EXPECT_NEAR((ink.left + ink.right) / 2, kX, 8) << ink;
    EXPECT_GE(ink.bottom, line.numberY) << ink;
}

// Before their start the banners count as played and show nothing; once started each plays its motion once,
// frame by frame, and is over on its last frame.
TEST_F(GuiTest, BannersPlayOnceAfterTheirStart) {
    // Plain functions rather than pointers to members: GCC's UBSan mistakes a call through a member
    // pointer for a misaligned access.
    struct Case {
        const char* sprite;
        void (*start)(Gui&);
        bool (*ended)(Gui&);
        bool (*otherEnded)(Gui&);
    };
    const auto startWin = [](Gui& g) { g.startWin(); };
    const auto startOver = [](Gui& g) { g.startOver(); };
    const auto isEndWin = [](Gui& g) { return g.isEndWin(); };
    const auto isEndOver = [](Gui& g) { return g.isEndOver(); };
    const Rect centre{kX - 200, kY - 100, kX + 200, kY + 100};
    for (const Case c :
         {Case{"you_win", startWin, isEndWin, isEndOver}, {"you_lose", startOver, isEndOver, isEndWin}}) {
        SCOPED_TRACE(c.sprite);
        EventControl::clear();
        registerEvents(3, 100);
        gui->init(3);
        EXPECT_TRUE(gui->isEndWin());
        EXPECT_TRUE(gui->isEndOver());
        const Pixels plates = frameOnly();
        drawRound();
        const Pixels quiet = grab();
        EXPECT_EQ(changed(quiet, plates, centre), Rect{}) << "no banner before the start";

        FSprite copy(SpriteList::getGameSprite(c.sprite)->getSpriteSoul());
        const int length = spriteplay::length(&copy, "s1");
        ASSERT_GT(length, 20);

        c.start(*gui);
        for (int drawn = 0; drawn < length - 1; ++drawn) {
            ASSERT_FALSE(c.ended(*gui)) << "after " << drawn << " frames of " << length;
            EXPECT_TRUE(c.otherEnded(*gui));
            drawRound();
            if (drawn == length / 2) {
                EXPECT_NE(changed(grab(), quiet, centre), Rect{}) << "the banner shows mid-way";
            }
        }
        EXPECT_TRUE(c.ended(*gui));
        drawRound();
        EXPECT_EQ(changed(grab(), quiet, kScreen), Rect{}) << "an ended banner is not drawn";

        // A new level hides a banner that is still playing.
        c.start(*gui);
        drawRound();
        gui->init(4);
        EXPECT_TRUE(c.ended(*gui));
    }
}

// The round's heads-up display over its frame: a level under way, a score, a part-filled bar and the bonus
// line at full strength. Written for a person to look at.
TEST_F(GuiTest, Screenshot) {
    registerEvents(3, 3456);
    auto* const round = new gamekit::TestRound;
    Scene::addLayer(round);
    auto* const box = new Box;
    round->addBackChild(box);
    box->setBarRate(3456.0f / 5000.0f);
    gui->init(3);
    gui->startBonus(2);
    for (int frame = 0; frame < 40; ++frame) {
        spriteplay::clear();
        Scene::updata(0);
        Scene::draw();
        gui->drawBUI(kX, kY);
        gui->drawUI(kX, kY);
    }
    const std::string shots = std::string(QUARVEL_BINARY_DIR) + "/screenshots";
    std::filesystem::create_directories(shots);
    GraphicsGL::flush();
    EXPECT_TRUE(engine::writeScreenshot(shots + "/hud-round.png", gamekit::kWidth, gamekit::kHeight));
}

}  // namespace
