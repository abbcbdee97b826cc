// Whole games played by the host's autoplay in-process, headless, with the real content, a fixed seed and
// one settings store across launches: the first launch shows note 1, then the menu with 100 gems; a whole
// game runs to the game-over screen, which pays level + 1 gems and keeps the high score; back on the menu
// the new gem count shows. A second launch the same day goes straight to the menu; one the next day shows
// note 2.
#include "host/Autoplay.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/GameView.h"
#include "data/GoldDB.h"
#include "data/NoteDB.h"
#include "data/PopDB.h"
#include "data/SystemTime.h"
#include "data/Util.h"
#include "engine/Backend.h"
#include "engine/Clock.h"
#include "engine/FileUtils.h"
#include "engine/SettingsStore.h"
#include "game/Board.h"
#include "game/Game.h"
#include "game/GameObjBase.h"
#include "game/ObjControl.h"
#include "game/Slot.h"
#include "host/HostLoop.h"
#include "lab/Players.h"
#include "platform/NativeEntry.h"
#include "rules/RulesBoard.h"
#include "scene/LayerBase.h"
#include "scene/Scene.h"
#include "sprite/SpriteList.h"
#include "support/TestWorld.h"
#include "ui/Menu.h"
#include "ui/Note.h"
#include "ui/Over.h"

namespace {

constexpr int64_t kFirstDay = 1700000000;
constexpr int64_t kDay = 24 * 60 * 60;
constexpr long kMinute = 60 * 60;

// The stack from bottom to top as layer types, the round with its state after a '/', the game-over screen
// (type 0 like the passages) as "over".
std::string stackShape() {
    std::string shape;
    for (LayerBase* const layer : Scene::layerList) {
        shape += shape.empty() ? "" : " ";
        if (dynamic_cast<Over*>(layer) != nullptr) {
            shape += "over";
            continue;
        }
        shape += std::to_string(layer->getType());
        if (layer->getType() == Game::TYPE) {
            shape += "/" + std::to_string(static_cast<Game*>(layer)->getState());
        }
    }
    return shape;
}

LayerBase* top() {
    return Scene::layerList.empty() ? nullptr : Scene::layerList.back();
}

Game* round() {
    return static_cast<Game*>(Scene::getLayer(Game::TYPE));
}

class AutoplayGames : public ::testing::Test {
protected:
    void SetUp() override { engine::SettingsStore::install(&store_); }

    void TearDown() override {
        world_.close();
        engine::SettingsStore::install(nullptr);
    }

    // A launch of the game, as the host does it, on the virtual clock starting at `startSeconds`: a world
    // of its own, so nothing in memory outlives the launch before; only the store does.
    void launch(const int64_t startSeconds, const std::string& strength = "") {
        world_.close();
        engine::Clock::setLaunchSeed(7);
        // A quarter of the pixels of the design: the game is the same, the software GL has less to fill.
        testworld::Options options;
        options.width = 320;
        options.height = 480;
        options.startSeconds = startSeconds;
        options.renderer = false;
        ASSERT_TRUE(world_.open(options));
        engine::SettingsStore::install(&store_);
        autoplay_ = Autoplay(strength);
        shapes_.clear();
        JNI_OnLoad(nullptr, nullptr);
        Java_com_tavor_quarvel_GameRenderer_nativeInit(nullptr, nullptr, 320, 480);
    }

    // Plays until `done` holds or the frames run out; every new shape of the stack is written down.
    bool playUntil(const std::function<bool()>& done, const long maxFrames) {
        for (long i = 0; i < maxFrames; ++i) {
            autoplay_.beforeFrame();
            HostLoop::drawStage();
            world_.backend().endFrame();
            const std::string shape = stackShape();
            if (shapes_.empty() || shapes_.back() != shape) {
                shapes_.push_back(shape);
            }
            if (done()) {
                return true;
            }
        }
        return false;
    }

    bool saw(const std::string& shape) const {
        return std::find(shapes_.begin(), shapes_.end(), shape) != shapes_.end();
    }

    std::vector<std::string> shapes_;

private:
    engine::MemorySettingsStore store_;
    testworld::World world_;
    Autoplay autoplay_;
};

TEST_F(AutoplayGames, AWholeGameIsRememberedAcrossLaunches) {
    // First launch: note 1, closed by autoplay, then the menu with the first launch's 100 gems.
    launch(kFirstDay);
    ASSERT_TRUE(playUntil([] { return top() != nullptr && top()->getType() == Note::TYPE; }, kMinute))
        << testing::PrintToString(shapes_);
    EXPECT_EQ(NoteDB::getCurrentID(), 2) << "note 1 is the one shown";
    ASSERT_TRUE(playUntil([] { return stackShape() == "4"; }, kMinute)) << testing::PrintToString(shapes_);
    EXPECT_EQ(GoldDB::getGemRMS(), 100);
    EXPECT_EQ(PopDB::getHighScore(), 0);

    // A whole game: level 1 and whatever follows, until the game-over screen.
    ASSERT_TRUE(playUntil([] { return stackShape() == "6/3"; }, kMinute)) << testing::PrintToString(shapes_);
    int level = 0;
    int score = 0;
    ASSERT_TRUE(playUntil(
        [&] {
            if (Game* const r = round(); r != nullptr && r->getState() == Game::STATE_OVER) {
                level = r->getStageID();
                score = GameView::score();
            }
            return dynamic_cast<Over*>(top()) != nullptr;
        },
        30 * kMinute))
        << testing::PrintToString(shapes_);
    ASSERT_GE(level, 1);
    const auto* const over = static_cast<Over*>(top());
    EXPECT_EQ(over->scoreText(), Util::formatNum(Util::parseString(score)));
    EXPECT_EQ(over->highScoreText(), Util::formatNum(Util::parseString(score)));
    EXPECT_EQ(over->rewardText(), Util::parseString(level + 1));
    EXPECT_EQ(GoldDB::getGemRMS(), 100 + level + 1);
    EXPECT_EQ(PopDB::getHighScore(), score);
    EXPECT_TRUE(saw("6/5")) << "the loss banner came first";

    // Autoplay leaves the game-over screen for the menu, where the new gem count stands.
    ASSERT_TRUE(playUntil([] { return stackShape() == "4"; }, kMinute)) << testing::PrintToString(shapes_);
    const int gems = GoldDB::getGemRMS();
    EXPECT_EQ(gems, 100 + level + 1);

    // A second launch the same day: straight to the menu, with the gems and the high score kept.
    launch(kFirstDay + 3600);
    ASSERT_TRUE(playUntil([] { return stackShape() == "4"; }, kMinute)) << testing::PrintToString(shapes_);
    EXPECT_FALSE(saw("41")) << "no note a second time the same day";
    EXPECT_EQ(GoldDB::getGemRMS(), gems);
    EXPECT_EQ(PopDB::getHighScore(), score);

    // The next day: note 2.
    launch(kFirstDay + kDay);
    ASSERT_TRUE(playUntil([] { return top() != nullptr && top()->getType() == Note::TYPE; }, kMinute))
        << testing::PrintToString(shapes_);
    EXPECT_EQ(NoteDB::getCurrentID(), 3) << "note 2 is the one shown";
    EXPECT_EQ(GoldDB::getGemRMS(), gems);
}

// The board under the round as the rules see it.
RulesBoard rulesOf(const Board& board) {
    RulesBoard rules(Board::maxRow, Board::maxCol);
    for (int row = 0; row < Board::maxRow; ++row) {
        for (int col = 0; col < Board::maxCol; ++col) {
            if (GameObjBase* const block = board.getSlot(row, col)->getChip()) {
                rules.set(row, col, block->getColor());
            }
        }
    }
    return rules;
}

TEST_F(AutoplayGames, AGreedyAutoplayTapsTheLargestGroupEachTimeTheBoardHasSettled) {
    launch(kFirstDay, "greedy");
    ASSERT_TRUE(playUntil([] { return round() != nullptr && round()->getState() == Game::STATE_PLAYING; },
                          3 * kMinute))
        << testing::PrintToString(shapes_);
    const std::unique_ptr<Player> greedy = makePlayer("greedy");
    const auto score = [] { return GameView::score(); };
    int last = score();
    int expected = -1;
    int taps = 0;
    ASSERT_TRUE(playUntil(
        [&] {
            const auto* const board = static_cast<Board*>(Scene::getLayer(Board::TYPE));
            if (score() != last) {
                EXPECT_EQ(score() - last, expected) << "tap " << taps;
                last = score();
                expected = -1;
                ++taps;
            }
            // Only a settled board gets an answer; the next tap is made on it.
            if (expected < 0 && board != nullptr && Autoplay::chooseTap(greedy.get()).has_value()) {
                std::vector<RulesBoard::Move> moves;
                rulesOf(*board).moves(moves);
                int largest = 0;
                for (const RulesBoard::Move& m : moves) {
                    largest = std::max(largest, m.size);
                }
                expected = 5 * largest * largest;
            }
            return taps == 4;
        },
        3 * kMinute));
}

}  // namespace
