// The digit strips and word pictures that the resource build makes from assets/content/texts/, loaded
// through the catalogue as the screens load them and drawn where the screens draw them: strip shape,
// room for negative spacing, labels that do not run into their numbers or the score bar, baselines that
// line up, and a contact sheet of four mock screens (build/screenshots/contact-texts.png).
#include <GLES2/gl2.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "data/Language.h"
#include "data/Util.h"
#include "engine/Backend.h"
#include "engine/FileUtils.h"
#include "graphics/GraphicsGL.h"
#include "graphics/TextureGL.h"
#include "sprite/SpriteList.h"
#include "support/ReadBack.h"
#include "support/SpritePlay.h"
#include "support/TestWorld.h"

namespace {

using spriteplay::clear;

// Room for four design screens of 640 x 960 side by side, one unit to a pixel.
constexpr int kWidth = 1280;
constexpr int kHeight = 1920;
constexpr int kStripSize = 17;
constexpr int kDigits = 10;
constexpr float kNavy[3] = {18 / 255.0f, 28 / 255.0f, 70 / 255.0f};

using readback::Rect;
using Strip = std::vector<TextureGL*>;

struct StripCase {
    const char* name;
    std::function<Strip()> load;
    int minHeight, maxHeight;
    // The most negative spacing its screens draw it with.
    int tightestSpacing;
};

const std::vector<StripCase>& strips() {
    static const std::vector<StripCase> cases = {
        {"game", [] { return SpriteList::getGameNumber("num1", kStripSize); }, 24, 32, 0},
        {"over", [] { return SpriteList::getOverTexList("num1", kStripSize); }, 30, 40, 0},
        {"menu", [] { return SpriteList::getMenuTexList("num1", kStripSize); }, 48, 72, -6},
        {"loading", [] { return SpriteList::getLoadTexList("num1", kStripSize); }, 48, 72, -10},
    };
    return cases;
}

class ContentTexts : public testworld::WorldTest {
protected:
    testworld::Options worldOptions() const override {
        testworld::Options options;
        options.width = kWidth;
        options.height = kHeight;
        return options;
    }

    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(WorldTest::SetUp());
        Language::setLanguage("base");
        SpriteList::loadUI();
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    }

    // What one drawing inks, alone on black.
    static Rect inkOf(const std::function<void()>& draw) {
        clear();
        draw();
        return readback::inked(kWidth, kHeight);
    }
};

TEST_F(ContentTexts, EachStripHasSeventeenCharactersOfOneHeightAndDigitsOfOneWidth) {
    for (const StripCase& c : strips()) {
        SCOPED_TRACE(c.name);
        const Strip strip = c.load();
        ASSERT_EQ(strip.size(), static_cast<size_t>(kStripSize));
        for (const TextureGL* t : strip) {
            ASSERT_NE(t, nullptr);
        }
        const int height = strip[0]->getHeight();
        const int digitWidth = strip[0]->getWidth();
        EXPECT_GE(height, c.minHeight);
        EXPECT_LE(height, c.maxHeight);
        for (int i = 0; i < kStripSize; ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(strip[i]->getHeight(), height);
            if (i < kDigits) {
                EXPECT_EQ(strip[i]->getWidth(), digitWidth);
            } else {
                EXPECT_LE(strip[i]->getWidth(), digitWidth * 5 / 4);
                EXPECT_GE(strip[i]->getWidth(), digitWidth / 3);
            }
        }
        // The narrow signs take less than two thirds of a digit's step at the screens' spacing, so that
        // "1,234" does not gape.
        for (const char sign : {'.', ',', ':'}) {
            EXPECT_LT(strip[Util::askToIndex(sign)]->getWidth() + c.tightestSpacing,
                      (digitWidth + c.tightestSpacing) * 2 / 3)
                << sign;
        }
    }
}

TEST_F(ContentTexts, EveryCharacterLeavesRoomForItsScreensTightestSpacing) {
    // Drawn at the spacing of its tightest screen, neighbours must not touch: each character keeps half
    // the overlap clear on both sides, and is drawn at all.
    const int x = 200;
    const int y = 200;
    for (const StripCase& c : strips()) {
        SCOPED_TRACE(c.name);
        const Strip strip = c.load();
        ASSERT_EQ(strip.size(), static_cast<size_t>(kStripSize));
        const int clearColumns = (-c.tightestSpacing + 1) / 2;
        for (int i = 0; i < kStripSize; ++i) {
            SCOPED_TRACE(i);
            const Rect ink = inkOf([&] { GraphicsGL::drawTexture(strip[i], x, y, 0); });
            ASSERT_NE(ink, Rect{});
            EXPECT_GE(ink.left - x, clearColumns) << ink;
            EXPECT_GE(x + strip[i]->getWidth() - ink.right, clearColumns) << ink;
            EXPECT_GE(ink.top - ink.bottom, strip[i]->getHeight() / 6) << ink;
        }
        // Digits fill most of their height, so that a number reads at its strip's size.
        const Rect eight = inkOf([&] { GraphicsGL::drawTexture(strip[8], x, y, 0); });
        EXPECT_GE(eight.top - eight.bottom, strip[8]->getHeight() * 3 / 4) << eight;
    }
}

TEST_F(ContentTexts, EveryLabelExistsWithASizeThatFitsItsPlace) {
    struct LabelCase {
        const char* name;
        std::function<TextureGL*()> load;
        int minW, maxW, minH, maxH;
    };
    const LabelCase cases[] = {
        // Beside the score bar (306 wide, centred) at 240 from the centre: at most 174 wide.
        {"game target_text", [] { return SpriteList::getGameTexture("target_text"); }, 60, 170, 20, 60},
        {"game score_text", [] { return SpriteList::getGameTexture("score_text"); }, 60, 170, 20, 60},
        {"game level_text", [] { return SpriteList::getGameTexture("level_text"); }, 50, 200, 16, 40},
        {"game laset_bonus_text", [] { return SpriteList::getGameTexture("laset_bonus_text"); }, 100, 300, 24,
         64},
        {"loading level_text", [] { return SpriteList::getLoadTexture("level_text"); }, 80, 280, 30, 80},
        {"over score_text", [] { return SpriteList::getOverTexture("score_text"); }, 100, 400, 30, 90},
        {"over high_score_text", [] { return SpriteList::getOverTexture("high_score_text"); }, 60, 200, 24,
         70},
        {"over reword_coin_text", [] { return SpriteList::getOverTexture("reword_coin_text"); }, 40, 200, 24,
         70},
        {"over score_frame", [] { return SpriteList::getOverTexture("score_frame"); }, 360, 600, 50, 95},
        {"pause title", [] { return SpriteList::getPauseTexture("title"); }, 200, 600, 50, 160},
        {"option title", [] { return SpriteList::getOptionTexture("title"); }, 200, 600, 50, 160},
        {"menu quarvel_text", [] { return SpriteList::getMenuTexture("quarvel_text"); }, 300, 620, 80, 150},
        {"menu coin_text", [] { return SpriteList::getMenuTexture("coin_text"); }, 24, 170, 24, 60},
    };
    for (const LabelCase& c : cases) {
        SCOPED_TRACE(c.name);
        TextureGL* const t = c.load();
        ASSERT_NE(t, nullptr);
        EXPECT_GE(t->getWidth(), c.minW);
        EXPECT_LE(t->getWidth(), c.maxW);
        EXPECT_GE(t->getHeight(), c.minH);
        EXPECT_LE(t->getHeight(), c.maxH);
        const Rect ink = inkOf([&] { GraphicsGL::drawTexture(t, 300, 300, 0); });
        EXPECT_GE(ink.right - ink.left, t->getWidth() / 3) << ink;
    }
}

TEST_F(ContentTexts, TheHeadsUpDisplayKeepsLabelsClearOfTheirNumbersAndTheBar) {
    // Screen centre of a 640 x 960 design.
    const int x = 320;
    const int y = 480;
    // The display asks for the ten digits only.
    const Strip digits = SpriteList::getGameNumber("num1", kDigits);
    ASSERT_EQ(digits.size(), static_cast<size_t>(kDigits));
    for (const char* name : {"target_text", "score_text"}) {
        SCOPED_TRACE(name);
        TextureGL* const label = SpriteList::getGameTexture(name);
        ASSERT_NE(label, nullptr);
        for (const int side : {-240, 240}) {
            const Rect word = inkOf([&] { GraphicsGL::drawTexture(label, x + side, y + 345, 4); });
            const Rect number =
                inkOf([&] { Util::drawNumber(digits, "888888", 1, 1, x + side, y + 325, 4, 0); });
            EXPECT_LE(number.top, word.bottom) << number << " under " << word;
            // Six digits and the word stay on the screen and off the bar (x +- 153, from y + 350 up).
            EXPECT_GE(number.left, 0);
            EXPECT_LE(number.right, 640);
            if (side < 0) {
                EXPECT_LE(word.right, x - 153) << word;
            } else {
                EXPECT_GE(word.left, x + 153) << word;
            }
        }
    }
    // The level: the word ends left of the centre, the digits start right of it, on one baseline (the
    // bottoms of "L" and "1" both sit on it).
    const Rect word =
        inkOf([&] { GraphicsGL::drawTexture(SpriteList::getGameTexture("level_text"), x - 5, y + 300, 1); });
    const Rect number = inkOf([&] { Util::drawNumber(digits, "11", 1, 1, x + 5, y + 298, 0, 0); });
    EXPECT_LE(word.right, x - 2);
    EXPECT_GE(number.left, x + 5);
    EXPECT_NEAR(word.bottom, number.bottom, 3) << word << " / " << number;
}

TEST_F(ContentTexts, BigNumbersLineUpWithTheirWords) {
    const int x = 320;
    const int y = 480;
    const Strip load = SpriteList::getLoadTexList("num1", kStripSize);
    ASSERT_EQ(load.size(), static_cast<size_t>(kStripSize));

    // Level loading screen: "LEVEL" right-aligned at x + 30, the number from x + 40, one baseline.
    TextureGL* const level = SpriteList::getLoadTexture("level_text");
    const Rect word = inkOf([&] { GraphicsGL::drawTexture(level, x + 30, y + 40, 1); });
    const Rect number = inkOf([&] { Util::drawNumber(load, "1", 1, 1, x + 40, y + 28, 0, -5); });
    EXPECT_LE(word.right, x + 30);
    EXPECT_GE(number.left, x + 36);
    EXPECT_NEAR(word.bottom, number.bottom, 4) << word << " / " << number;

    // The bonus line: blocks left, the word, the bonus points, centred on one middle line.
    TextureGL* const bonus = SpriteList::getGameTexture("laset_bonus_text");
    const Rect bonusWord = inkOf([&] { GraphicsGL::drawTexture(bonus, x, y, 0); });
    const Rect bonusNumber = inkOf([&] { Util::drawNumber(load, "2000", 1, 1, x, y - 12, 0, -10); });
    EXPECT_NEAR(bonusWord.bottom + bonusWord.top, bonusNumber.bottom + bonusNumber.top, 10)
        << bonusWord << " / " << bonusNumber;
    const int width = Util::getNumberWidth(load, "99", 1, -10) + bonus->getWidth() +
                      Util::getNumberWidth(load, "2000", 1, -10) + 30;
    EXPECT_LE(width, 600);

    // Game over: the score under its heading, on the screen.
    const Rect heading =
        inkOf([&] { GraphicsGL::drawTexture(SpriteList::getOverTexture("score_text"), x, y + 150, 4); });
    const Rect score = inkOf([&] { Util::drawNumber(load, "123,456", 1, 1, x, y + 50, 4, -6); });
    EXPECT_LT(score.top, heading.bottom);
    EXPECT_GE(score.left, 0);
    EXPECT_LE(score.right, 640);
}

TEST_F(ContentTexts, GameOverRowsFitTheirFrame) {
    const int x = 320;
    const int y = 480;
    const Strip over = SpriteList::getOverTexList("num1", kStripSize);
    ASSERT_EQ(over.size(), static_cast<size_t>(kStripSize));
    TextureGL* const frame = SpriteList::getOverTexture("score_frame");
    ASSERT_NE(frame, nullptr);
    const Rect plate = inkOf([&] { GraphicsGL::drawTexture(frame, x, y - 50, 5); });
    struct Row {
        const char* label;
        const char* number;
    };
    for (const Row row : {Row{"high_score_text", "123,456"}, Row{"reword_coin_text", "99"}}) {
        SCOPED_TRACE(row.label);
        TextureGL* const label = SpriteList::getOverTexture(row.label);
        ASSERT_NE(label, nullptr);
        const Rect word = inkOf([&] { GraphicsGL::drawTexture(label, x - 150, y - 50, 7); });
        const int numberX = x - 150 + label->getWidth() + 30;
        const Rect number = inkOf([&] { Util::drawNumber(over, row.number, 1, 1, numberX, y - 50, 7, 0); });
        for (const Rect& r : {word, number}) {
            EXPECT_GT(r.left, plate.left) << r << " in " << plate;
            EXPECT_LT(r.right, plate.right) << r << " in " << plate;
            EXPECT_GT(r.bottom, plate.bottom) << r << " in " << plate;
            EXPECT_LT(r.top, plate.top) << r << " in " << plate;
        }
        EXPECT_LT(word.right, number.left);
    }
    // Both labels are one width, so that the two numbers start in one column.
    EXPECT_EQ(SpriteList::getOverTexture("high_score_text")->getWidth(),
              SpriteList::getOverTexture("reword_coin_text")->getWidth());
}

TEST_F(ContentTexts, TheMenuTitleStaysClearOfTheGemCountAndTheButtons) {
    const int x = 320;
    const int y = 480;
    const Strip gems = SpriteList::getGameNumber("num1", kStripSize);
    const Rect title =
        inkOf([&] { GraphicsGL::drawTexture(SpriteList::getMenuTexture("quarvel_text"), x, y + 260, 5); });
    const Rect count = inkOf([&] { Util::drawNumber(gems, "00042", 1, 0.7f, x - 235, y + 325, 4, 0); });
    const Rect coin =
        inkOf([&] { GraphicsGL::drawTexture(SpriteList::getMenuTexture("coin_text"), x - 240, y + 345, 4); });
    EXPECT_GE(title.left, 0);
    EXPECT_LE(title.right, 640);
    // Above the first row of game buttons (centred 100 up; they reach about 90 above that).
    EXPECT_GE(title.bottom, y + 180) << title;
    const bool apart = title.top <= count.bottom || title.left >= count.right;
    EXPECT_TRUE(apart) << title << " vs " << count;
    EXPECT_LE(count.top, coin.bottom + 2) << count << " under " << coin;
    // The page number "1/2" between the arrows at +-250.
    const Strip pages = SpriteList::getMenuTexList("num1", kStripSize);
    const Rect page = inkOf([&] { Util::drawNumber(pages, "1/2", 1, 1, x, y - 280, 5, -6); });
    EXPECT_GE(page.left, x - 150);
    EXPECT_LE(page.right, x + 150);
    EXPECT_NEAR(page.bottom + page.top, 2 * (y - 280), 12);
}

TEST_F(ContentTexts, ContactSheetOfFourScreens) {
    clear(kNavy[0], kNavy[1], kNavy[2]);
    const Strip game = SpriteList::getGameNumber("num1", kStripSize);
    const Strip over = SpriteList::getOverTexList("num1", kStripSize);
    const Strip menu = SpriteList::getMenuTexList("num1", kStripSize);
    const Strip load = SpriteList::getLoadTexList("num1", kStripSize);
    for (const Strip* s : {&game, &over, &menu, &load}) {
        ASSERT_EQ(s->size(), static_cast<size_t>(kStripSize));
    }
    // Each screen's centre; the sheet is 2 x 2 screens, the round at the top left.
    const int left = 320;
    const int right = 960;
    const int top = 960 + 480;
    const int bottom = 480;
    GraphicsGL::setColor(8, 12, 40, 255);
    GraphicsGL::fillRect(639, 0, 2, kHeight);
    GraphicsGL::fillRect(0, 959, kWidth, 2);

    // Every character of a strip (digits, then signs), and a few numbers as the screens write them, in
    // rows from `y` down.
    const auto samples = [](const Strip& strip, const int x, const int y, const int spacing) {
        const int pitch = strip[0]->getHeight() + 8;
        const std::vector<std::vector<const char*>> rows = {
            {"0123456789"}, {"/:$x.,+"}, {"001234", "12/34"}, {"x3", "+15", "$9.99"}, {"12:30", "1,234,567"}};
        int rowY = y;
        for (const std::vector<const char*>& row : rows) {
            int column = x - 300;
            for (const char* text : row) {
                column += Util::drawNumber(strip, text, 1, 1, column, rowY, 0, spacing) + 24;
            }
            rowY -= pitch;
        }
    };

    // The round: score bar, target, level, score, the bonus line.
    {
        const int x = left;
        const int y = top;
        GraphicsGL::setColor(234, 229, 210, 255);
        GraphicsGL::fillRect(x - 153, y + 350, 306, 60);
        GraphicsGL::setColor(65, 147, 51, 255);
        GraphicsGL::fillRect(x - 153, y + 350, 200, 60);
        GraphicsGL::drawTexture(SpriteList::getGameTexture("target_text"), x + 240, y + 345, 4);
        Util::drawNumber(game, "012000", 1, 1, x + 240, y + 325, 4, 0);
        GraphicsGL::drawTexture(SpriteList::getGameTexture("level_text"), x - 5, y + 300, 1);
        Util::drawNumber(game, "07", 1, 1, x + 5, y + 298, 0, 0);
        GraphicsGL::drawTexture(SpriteList::getGameTexture("score_text"), x - 240, y + 345, 4);
        Util::drawNumber(game, "001234", 1, 1, x - 240, y + 325, 4, 0);
        TextureGL* const bonus = SpriteList::getGameTexture("laset_bonus_text");
        const int wn = Util::getNumberWidth(load, "3", 1, -10);
        const int wb = Util::getNumberWidth(load, "1500", 1, -10);
        const int start = x - (bonus->getWidth() + wn + wb + 30) / 2;
        Util::drawNumber(load, "3", 1, 1, start, y - 12, 0, -10);
        GraphicsGL::drawTexture(bonus, start + wn + 15, y, 0);
        Util::drawNumber(load, "1500", 1, 1, start + wn + 15 + bonus->getWidth() + 15, y - 12, 0, -10);
        samples(game, x, y - 200, 0);
    }
    // The menu: gem count, title, page number.
    {
        const int x = right;
        const int y = top;
        GraphicsGL::drawTexture(SpriteList::getMenuTexture("coin_text"), x - 240, y + 345, 4);
        Util::drawNumber(game, "00042", 1, 0.7f, x - 235, y + 325, 4, 0);
        GraphicsGL::drawTexture(SpriteList::getMenuTexture("quarvel_text"), x, y + 260, 5);
        Util::drawNumber(menu, "1/2", 1, 1, x, y - 280, 5, -6);
        samples(menu, x, y + 120, -6);
    }
    // Game over: heading and score, then the two framed rows.
    {
        const int x = left;
        const int y = bottom;
        GraphicsGL::drawTexture(SpriteList::getOverTexture("score_text"), x, y + 150, 4);
        Util::drawNumber(load, "12,345", 1, 1, x, y + 50, 4, -6);
        for (const int row : {-50, -150}) {
            GraphicsGL::drawTexture(SpriteList::getOverTexture("score_frame"), x, y + row, 5);
        }
        TextureGL* const high = SpriteList::getOverTexture("high_score_text");
        TextureGL* const reward = SpriteList::getOverTexture("reword_coin_text");
        GraphicsGL::drawTexture(high, x - 150, y - 50, 7);
        Util::drawNumber(over, "20,000", 1, 1, x - 150 + high->getWidth() + 30, y - 50, 7, 0);
        GraphicsGL::drawTexture(reward, x - 150, y - 150, 7);
        Util::drawNumber(over, "4", 1, 1, x - 150 + reward->getWidth() + 30, y - 150, 7, 0);
        samples(over, x, y - 260, 0);
    }
    // The level loading screen, with the two dialog titles above it.
    {
        const int x = right;
        const int y = bottom;
        GraphicsGL::drawTexture(SpriteList::getPauseTexture("title"), x, y + 230, 4);
        GraphicsGL::drawTexture(SpriteList::getLoadTexture("level_text"), x + 30, y + 40, 1);
        Util::drawNumber(load, "12", 1, 1, x + 40, y + 28, 0, -5);
        GraphicsGL::drawTexture(SpriteList::getOptionTexture("title"), x, y + 340, 4);
        samples(load, x, y - 100, -6);
    }

    const std::string shots = std::string(QUARVEL_BINARY_DIR) + "/screenshots";
    std::filesystem::create_directories(shots);
    GraphicsGL::flush();
    EXPECT_TRUE(engine::writeScreenshot(shots + "/contact-texts.png", kWidth, kHeight));
}

}  // namespace
