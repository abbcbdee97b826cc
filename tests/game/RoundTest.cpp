// The round on whole frames of the virtual clock: its first frame, the end-of-level test and its 2 s gate,
// the bonus, the verdict of the score against the target, the frozen loss and the way on to the next level.
#include "game/Game.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "BoardKit.h"
#include "data/SystemTime.h"
#include "game/Board.h"
#include "game/FuritPiece.h"
#include "game/Gui.h"
#include "game/ObjControl.h"
#include "game/PopBubble.h"
#include "scene/PassageKit.h"
#include "scene/Scene.h"
#include "support/ReadBack.h"

namespace {

using boardkit::checkerboard;
using boardkit::Picture;
using passagekit::Stack;
using passagekit::stack;

class Round : public boardkit::BoardGame {
protected:
    // A round as the loading step starts it, well into the run (as after the boot), so that its first
    // end-of-level test is due at once; with the picture's blocks instead of the dealt ones when given.
    Game* startGame(const int level, const int carried, const Picture* const picture = nullptr) {
        registerEvents(level, carried);
        SystemTime::stime();
        for (int i = 0; i < 150; ++i) {
            backend().clock().advanceFrame();
        }
        game_ = new Game(level);
        Scene::setLayer(game_);
        board_ = static_cast<Board*>(game_->getChild(Board::TYPE));
        if (picture != nullptr) {
            layBlocks(*picture);
        }
        return game_;
    }

    // Frames until the round has left `state`; the frames it took, or -1 after `cap`.
    int leave(const int state, const int cap) {
        for (int frames = 1; frames <= cap; ++frames) {
            frame();
            if (game_->getState() != state) {
                return frames;
            }
        }
        return -1;
    }

    static std::vector<std::pair<float, float>> fragmentPlaces() {
        std::vector<std::pair<float, float>> places;
        for (GameObjBase* const piece : objectsOfType(FuritPiece::TYPE)) {
            places.emplace_back(piece->x, piece->y);
        }
        return places;
    }

    Game* game_ = nullptr;
};

TEST_F(Round, LeavingTheStartTakesOneFrameThatDrawsTheBlocksWithoutMovingThem) {
    // One block at the top of the first column, with nothing under it.
    Picture picture(boardkit::kRows, std::string(boardkit::kCols, '.'));
    picture[0][0] = '3';
    startGame(1, 0, &picture);
    GameObjBase* const block = blockAt(9, 0);
    ASSERT_NE(block, nullptr);
    const float startY = block->y;

    frame();
    EXPECT_EQ(game_->getState(), Game::STATE_PLAYING);
    EXPECT_EQ(block->y, startY);
    EXPECT_EQ(block->getActionType(), PopBubble::STAND);
    // Drawn all the same: its cell looks unlike the empty cell beside it.
    const Vec2 at = board_->gridToView(9, 0);
    const Vec2 empty = board_->gridToView(9, 1);
    const readback::Rgba drawn = readback::pixel(static_cast<int>(at.x), static_cast<int>(at.y));
    const readback::Rgba bare = readback::pixel(static_cast<int>(empty.x), static_cast<int>(empty.y));
    EXPECT_GT(std::abs(drawn.r - bare.r) + std::abs(drawn.g - bare.g) + std::abs(drawn.b - bare.b), 60)
        << drawn << " against " << bare;

    // From the next frame on the registry moves: the block starts down its column.
    frame(3);
    EXPECT_LT(block->y, startY);
}

TEST_F(Round, ATapEverySecondKeepsTheRoundPlayingWithNoMoveLeft) {
    const Picture picture = checkerboard();
    startGame(1, 0, &picture);
    // A lone block, which a tap does not pop.
    const Vec2 lone = board_->gridToView(4, 4);
    for (int second = 0; second < 5; ++second) {
        tap(lone.x, lone.y);
        for (int f = 0; f < 60; ++f) {
            frame();
            ASSERT_EQ(game_->getState(), Game::STATE_PLAYING) << "second " << second << ", frame " << f;
        }
    }
    EXPECT_EQ(blocks().size(), 90u);
    // Left alone, the round ends at the first test 2 s after the last touch-down.
    frame(50);
    EXPECT_EQ(game_->getState(), Game::STATE_PLAYING);
    EXPECT_GT(leave(Game::STATE_PLAYING, 20), 0);
    EXPECT_EQ(game_->getState(), Game::STATE_BONUS);
}

TEST_F(Round, ABoardWithoutAGroupEndsInTheSecondFrameAndTheScoreAgainstTheTargetDecides) {
    struct Case {
        int carried;
        int state;
        const char* sound;
    };
    // Level 1 needs 1000: a score equal to the target clears it.
    for (const Case c :
         {Case{1000, Game::STATE_WIN, "game_win.mp3"}, Case{999, Game::STATE_OVER, "game_end.mp3"}}) {
        SCOPED_TRACE("carried " + std::to_string(c.carried));
        const Picture picture = checkerboard();
        startGame(1, c.carried, &picture);
        frame();
        EXPECT_EQ(game_->getState(), Game::STATE_PLAYING);
        frame();
        ASSERT_EQ(game_->getState(), Game::STATE_BONUS);
        // All 90 blocks pop at once and pay nothing.
        const Gui::BonusLine line = Gui::getInstance()->bonusLine(320, 480);
        EXPECT_EQ(line.blocks, "90");
        EXPECT_EQ(line.bonus, "0");
        const std::vector<GameObjBase*> popping = objectsOfType(PopBubble::TYPE);
        EXPECT_EQ(popping.size(), 90u);
        for (GameObjBase* const block : popping) {
            EXPECT_EQ(block->getActionType(), PopBubble::DEAD);
        }
        EXPECT_EQ(scoreEvent()->getScore(), c.carried);

        // The verdict waits for the bonus line and the last popping block.
        clearSounds();
        EXPECT_GT(leave(Game::STATE_BONUS, 400), 0);
        EXPECT_EQ(game_->getState(), c.state);
        EXPECT_TRUE(Gui::getInstance()->isEndBonus());
        EXPECT_TRUE(objectsOfType(PopBubble::TYPE).empty());
        EXPECT_EQ(soundsPlayed(), (std::vector<std::string>{c.sound}));
        Scene::reset();
        ObjControl::clear();
        EventControl::clear();
    }
}

TEST_F(Round, ClearingTheBoardPaysTheLargestBonusAndLeadsToTheNextLevelWithTheScore) {
    Picture picture(boardkit::kRows, std::string(boardkit::kCols, '.'));
    picture[boardkit::kRows - 1][0] = '2';
    picture[boardkit::kRows - 1][1] = '2';
    startGame(1, 0, &picture);
    tapCell(0, 0);
    EXPECT_EQ(scoreEvent()->getScore(), 20);

    ASSERT_GT(leave(Game::STATE_PLAYING, 300), 0);
    ASSERT_EQ(game_->getState(), Game::STATE_BONUS);
    const Gui::BonusLine line = Gui::getInstance()->bonusLine(320, 480);
    EXPECT_EQ(line.blocks, "0");
    EXPECT_EQ(line.bonus, "2000");
    // Paid at once, before the line is shown.
    EXPECT_EQ(scoreEvent()->getScore(), 2020);

    ASSERT_GT(leave(Game::STATE_BONUS, 400), 0);
    ASSERT_EQ(game_->getState(), Game::STATE_WIN);
    // After the win banner the next level's loader comes in with the score reached, and starts its round.
    const auto nextRound = [] {
        return stack() == Stack{"Game"} && passagekit::top<Game>()->getStageID() == 2;
    };
    const std::vector<Stack> shapes = passagekit::runUntil([this] { frame(); }, nextRound, 600);
    EXPECT_EQ(shapes, (std::vector<Stack>{{"Game"},
                                          {"Game+", "AB", "frozen"},
                                          {"Game+", "LoadGame", "AB"},
                                          {"LoadGame", "AB"},
                                          {"LoadGame", "AB+"},
                                          {"LoadGame"},
                                          {"LoadGame+", "AB", "frozen"},
                                          {"LoadGame+", "Game", "AB"},
                                          {"Game", "AB"},
                                          {"Game", "AB+"},
                                          {"Game"}}));
    passagekit::expectFreshRound(2, 2020);
}

TEST_F(Round, ALostRoundStandsFrozenThroughTheLossBannerThenHandsOver) {
    const Picture picture = checkerboard();
    startGame(1, 0, &picture);
    ASSERT_GT(leave(Game::STATE_PLAYING, 10), 0);
    ASSERT_GT(leave(Game::STATE_BONUS, 400), 0);
    ASSERT_EQ(game_->getState(), Game::STATE_OVER);
    ASSERT_FALSE(Gui::getInstance()->isEndOver());

    // A fragment still in flight, as one thrown just before the end would be.
    auto* const flying = static_cast<FuritPiece*>(ObjControl::buildGameObj(new FuritPiece(1)));
    INIT_OBJ_DATA data;
    data.x = 320;
    data.y = 600;
    data.spriteID = 1000;
    data.color = 1;
    data.angle = 90;
    data.speed = 400;
    data.scale = 0.1f;
    data.motion = "stand";
    flying->init(data);
    const auto places = fragmentPlaces();
    ASSERT_GT(places.size(), 1u);
    const size_t objects = ObjControl::getList().size();

    int bannerFrames = 0;
    while (!Gui::getInstance()->isEndOver() && bannerFrames < 600) {
        frame();
        ++bannerFrames;
        ASSERT_EQ(fragmentPlaces(), places) << "frame " << bannerFrames << " of the banner";
    }
    ASSERT_TRUE(Gui::getInstance()->isEndOver());
    EXPECT_EQ(ObjControl::getList().size(), objects) << "nothing was removed during the banner";
    // The update after the banner's last frame hands the round over to the game-over screen; the panel
    // freezes the stack with the round still on show under it.
    frame();
    EXPECT_EQ(game_->getState(), Game::STATE_OVER);
    EXPECT_EQ(stack(), (Stack{"Game+", "AB", "frozen"}));
}

}  // namespace
