// The game-over screen after a real lost round: the hand-over once the loss banner has played, the game
// settled once (high score, gem reward, both in the store), the numbers it shows read back from the
// surface, its ad placements, the way back to the menu, and a screenshot for a person to look at, checked
// for what it must show.
#include "ui/Over.h"

#include <GLES2/gl2.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "data/AdDB.h"
#include "data/GoldDB.h"
#include "data/PopDB.h"
#include "data/Util.h"
#include "game/Game.h"
#include "game/Gui.h"
#include "graphics/GraphicsGL.h"
#include "graphics/TextureGL.h"
#include "sprite/SpriteList.h"
#include "support/ReadBack.h"
#include "support/SpritePlay.h"
#include "ui/DialogKit.h"
#include "widgets/Box.h"

namespace {

using dialogkit::AdRequest;
using dialogkit::kX;
using dialogkit::kY;
using dialogkit::Stack;
using Request = AdDB::Request;

struct Area {
    int left;
    int bottom;
    int width;
    int height;
};

std::vector<unsigned char> read(const Area a) {
    return readback::area(a.left, a.bottom, a.width, a.height);
}

// How the screen lays out a number, for drawing the expected one in its place.
struct NumberLine {
    const std::vector<TextureGL*>* strip;
    int x;
    int y;
    int anchor;
    int spacing;
};

class OverTest : public dialogkit::DialogTest {
protected:
    void SetUp() override {
        dialogkit::DialogTest::SetUp();
        loadStrip = SpriteList::getLoadTexList("num1", 17);
        overStrip = SpriteList::getOverTexList("num1", 17);
    }

    NumberLine scoreLine() const { return {&loadStrip, kX, kY + 50, GraphicsGL::BOTTOM_CENTER, -6}; }
    // The two framed lines: the number starts 30 units after the label, which starts 150 left of centre.
    NumberLine framedLine(const char* label, const int dy) const {
        const int width = SpriteList::getOverTexture(label)->getWidth();
        return {&overStrip, kX - 150 + width + 30, kY + dy, GraphicsGL::LEFT_CENTER, 0};
    }
    NumberLine highScoreLine() const { return framedLine("high_score_text", -50); }
    NumberLine rewardLine() const { return framedLine("reword_coin_text", -150); }

    // The room `text` takes on the line, with space around it for a longer or shifted text.
    static Area areaOf(const NumberLine& line, const std::string& text) {
        constexpr int kMargin = 24;
        const int w = Util::getNumberWidth(*line.strip, text, 1.0f, line.spacing);
        const int h = (*line.strip)[0]->getHeight();
        const int left = line.anchor == GraphicsGL::BOTTOM_CENTER ? line.x - w / 2 : line.x;
        const int bottom = line.anchor == GraphicsGL::BOTTOM_CENTER ? line.y : line.y - h / 2;
        return {left - kMargin, bottom, w + 2 * kMargin, h};
    }

    // What the line's area must show: the screen's frame and the two line frames, with `text` on top.
    std::vector<unsigned char> expected(Over* const over, const NumberLine& line, const std::string& text,
                                        const Area area) const {
        spriteplay::clear();
        over->getChild(Box::TYPE)->draw();
        TextureGL* const frame = SpriteList::getOverTexture("score_frame");
        GraphicsGL::drawTexture(frame, kX, kY - 50, GraphicsGL::CENTER);
        GraphicsGL::drawTexture(frame, kX, kY - 150, GraphicsGL::CENTER);
        Util::drawNumber(*line.strip, text, 1.0f, 1.0f, line.x, line.y, line.anchor, line.spacing);
        return read(area);
    }

    static std::vector<unsigned char> shown(const Area area) {
        spriteplay::clear();
        Scene::draw();
        return read(area);
    }

    std::vector<TextureGL*> loadStrip;
    std::vector<TextureGL*> overStrip;
};

TEST_F(OverTest, ALostRoundHandsOverOnceItsBannerHasPlayedAndTheGameIsSettledOnce) {
    struct Case {
        const char* name;
        int level;
        bool scoreEvent;
        int score;
        int oldHighScore;
        const char* scoreText;
        const char* highScoreText;
        const char* rewardText;
        int highScoreAfter;
        // A plausible wrong text for each line, which the picture must tell apart from the right one.
        const char* wrongScore;
        const char* wrongHighScore;
    };
    const Case cases[] = {
        {"below the high score", 3, true, 12345, 20000, "12,345", "20,000", "4", 20000, "12345", "12,345"},
        {"no score event", 3, false, 0, 20000, "0", "20,000", "4", 20000, "12,345", "0"},
        {"a new high score", 1, true, 25000, 20000, "25,000", "25,000", "2", 25000, "25000", "20,000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NO_FATAL_FAILURE(startCase());
        PopDB::setHighScore(c.oldHighScore);
        AdDB::setBannerUnitID("banner-unit");
        AdDB::setInsertUnitID("insert-unit");
        AdDB::setBannerOverMax(1);
        AdDB::setInsertOverMax(1);
        Game* const round = showRound(c.level, c.score, c.scoreEvent);
        const int gems = GoldDB::getGemRMS();

        // The round stands on its loss banner; the update after the banner's last frame hands over.
        round->starOver();
        int frames = 0;
        while (dialogkit::stack() == Stack{"Game"} && frames < dialogkit::kPassage) {
            const bool bannerEnded = Gui::getInstance()->isEndOver();
            frame();
            ++frames;
            EXPECT_EQ(dialogkit::stack() != Stack{"Game"}, bannerEnded) << "frame " << frames;
        }
        EXPECT_GT(frames, 10) << "the banner plays first";
        EXPECT_EQ(dialogkit::adRequests(), (std::vector<AdRequest>{{Request::ShowBanner, "banner-unit"},
                                                                   {Request::ShowInsert, "insert-unit"}}));
        EXPECT_EQ(runTo({"Over"}), (std::vector<Stack>{{"Game+", "AB", "frozen"},
                                                       {"Game+", "Over", "AB"},
                                                       {"Over", "AB"},
                                                       {"Over", "AB+"},
                                                       {"Over"}}));
        auto* const over = dialogkit::top<Over>();
        ASSERT_NE(over, nullptr);
        EXPECT_EQ(over->scoreText(), c.scoreText);

        // Settled when the screen arrived, and not again on any later frame.
        frame(120);
        EXPECT_EQ(GoldDB::getGemRMS(), gems + c.level + 1);
        EXPECT_EQ(PopDB::getHighScore(), c.highScoreAfter);
        GoldDB::loadRMS();
        PopDB::loadRMS();
        EXPECT_EQ(GoldDB::getGemRMS(), gems + c.level + 1) << "as stored";
        EXPECT_EQ(PopDB::getHighScore(), c.highScoreAfter) << "as stored";

        struct Shown {
            const char* line;
            NumberLine layout;
            const char* text;
            const char* wrong;
        };
        for (const Shown s : {Shown{"score", scoreLine(), c.scoreText, c.wrongScore},
                              Shown{"high score", highScoreLine(), c.highScoreText, c.wrongHighScore},
                              Shown{"reward", rewardLine(), c.rewardText, "40"}}) {
            SCOPED_TRACE(s.line);
            const Area area = areaOf(s.layout, s.text);
            const std::vector<unsigned char> right = expected(over, s.layout, s.text, area);
            ASSERT_GT(readback::differing(right, expected(over, s.layout, s.wrong, area)), 20u)
                << "the area tells " << s.text << " from " << s.wrong;
            EXPECT_EQ(readback::differing(shown(area), right), 0u) << "shows " << s.text;
        }
    }
}

TEST_F(OverTest, ExitLeadsThroughTheMenuLoaderToTheMenuAndTakesTheBannerDown) {
    loseRound(showRound(2, 800));
    const int gems = GoldDB::getGemRMS();
    dialogkit::adRequests().clear();

    tapAt(dialogkit::kOverExit);
    const std::vector<Stack> shapes = runTo({"Menu"});
    EXPECT_EQ(shapes.front(), (Stack{"Over+", "AB", "frozen"})) << "the exit replaces the stack";
    EXPECT_NE(std::find(shapes.begin(), shapes.end(), Stack{"LoadMenu1"}), shapes.end())
        << ::testing::PrintToString(shapes);
    EXPECT_EQ(dialogkit::closeBanners(), 1u);
    EXPECT_EQ(GoldDB::getGemRMS(), gems) << "the reward was paid once, on arrival";
}

// Written for a person to look at, and checked for what the picture must show after a lost level 3 with
// 12,345 points against a high score of 20,000: the score, the high score kept, 4 gems, and the way back
// to the menu.
TEST_F(OverTest, TheScreenshotShowsTheScoreTheHighScoreTheGemsAndTheMenuButton) {
    PopDB::setHighScore(20000);
    loseRound(showRound(3, 12345));
    frame(30);
    auto* const over = dialogkit::top<Over>();
    ASSERT_NE(over, nullptr);
    const engine::Image picture = screenshot("over");

    struct Shown {
        const char* line;
        NumberLine layout;
        const char* text;
        const char* wrong;
    };
    for (const Shown s :
         {Shown{"score", scoreLine(), "12,345", "12,346"},
          Shown{"high score", highScoreLine(), "20,000", "12,345"}, Shown{"gems", rewardLine(), "4", "3"}}) {
        SCOPED_TRACE(s.line);
        const Area area = areaOf(s.layout, s.text);
        const std::vector<unsigned char> right = expected(over, s.layout, s.text, area);
        ASSERT_GT(readback::differing(right, expected(over, s.layout, s.wrong, area)), 20u);
        EXPECT_EQ(readback::differing(pictureArea(picture, {area.left, area.bottom, area.width, area.height}),
                                      right),
                  0u)
            << "the picture shows another " << s.line << " than " << s.text;
    }
    using dialogkit::Part;
    expectPictureShows(
        picture, over,
        {Part{"the score label",
              {kX - 80, kY + 155, 160, 30},
              texture(SpriteList::getOverTexture("score_text"), {kX, kY + 150}, GraphicsGL::BOTTOM_CENTER),
              nullptr},
         Part{"the menu button", dialogkit::around(dialogkit::kOverExit, 28),
              sprite("exit", "up", dialogkit::kOverExit), nullptr}});
}

}  // namespace
