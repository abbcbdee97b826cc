// A whole game played by the host's autoplay in-process, headless, with the real content and a fixed seed:
// boot, menu, level 1 to its end, then the next level with the score carried or the game over.
#include "main/Autoplay.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "data/SystemTime.h"
#include "engine/Backend.h"
#include "engine/Clock.h"
#include "engine/Director.h"
#include "engine/FileUtils.h"
#include "game/Game.h"
#include "game/ObjControl.h"
#include "hud/EventControl.h"
#include "hud/ScoreEvent.h"
#include "platform/NativeEntry.h"
#include "scene/LayerBase.h"
#include "scene/Scene.h"
#include "sprite/SpriteList.h"

namespace {

// The stack from bottom to top as layer types, with the round's state after a '/'.
std::string stackShape() {
    std::string shape;
    for (LayerBase* const layer : Scene::layerList) {
        if (!shape.empty()) {
            shape += " ";
        }
        shape += std::to_string(layer->getType());
        if (layer->getType() == Game::TYPE) {
            shape += "/" + std::to_string(static_cast<Game*>(layer)->getState());
        }
    }
    return shape;
}

class AutoplayGame : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Clock::setLaunchSeed(7);
        engine::BackendConfig config;
        config.startSeconds = 1700000000;
        std::string error;
        backend_ = engine::createHeadlessBackend(config, error);
        ASSERT_TRUE(backend_) << error;
        engine::FileUtils::setResourceRoot(std::string(QUARVEL_BINARY_DIR) + "/res");
        JNI_OnLoad(nullptr, nullptr);
        Java_com_tavor_quarvel_GameRenderer_nativeInit(nullptr, nullptr, 640, 960);
    }

    void TearDown() override {
        Scene::reset();
        ObjControl::clear();
        EventControl::clear();
        SpriteList::reset();
        SystemTime::reset();
        engine::Director::getInstance()->reset();
        backend_.reset();
    }

    // Plays until `done` holds or the frames run out; every new shape of the stack is written down.
    bool playUntil(const std::function<bool()>& done, const long maxFrames) {
        for (long i = 0; i < maxFrames; ++i) {
            autoplay_.beforeFrame();
            engine::Director::getInstance()->drawFrame();
            backend_->endFrame();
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

    static Game* round() { return static_cast<Game*>(Scene::getLayer(Game::TYPE)); }

    std::vector<std::string> shapes_;

private:
    std::unique_ptr<engine::Backend> backend_;
    Autoplay autoplay_;
};

bool contains(const std::vector<std::string>& shapes, const std::string& shape) {
    return std::find(shapes.begin(), shapes.end(), shape) != shapes.end();
}

TEST_F(AutoplayGame, PlaysFromTheBootThroughTheFirstLevelToWhatFollowsIt) {
    // Boot to the menu, alone on the stack.
    ASSERT_TRUE(playUntil([] { return stackShape() == "4"; }, 2000)) << testing::PrintToString(shapes_);
    EXPECT_TRUE(contains(shapes_, "0")) << "the boot screens";

    // Autoplay taps game button 1: level 1 starts and is played.
    ASSERT_TRUE(playUntil([] { return stackShape() == "6/3"; }, 2000)) << testing::PrintToString(shapes_);
    EXPECT_EQ(round()->getStageID(), 1);
    ASSERT_TRUE(playUntil([] { return round() != nullptr && round()->getState() >= Game::STATE_BONUS; },
                          60 * 60 * 10))
        << "level 1 never ended";

    // The level ends in a win or a loss, decided by the score against level 1's target of 1000.
    ASSERT_TRUE(
        playUntil([] { return round() != nullptr && round()->getState() >= Game::STATE_OVER; }, 60 * 30));
    const auto* const score = static_cast<ScoreEvent*>(EventControl::getEvent(ScoreEvent::TYPE));
    ASSERT_NE(score, nullptr);
    const int reached = score->getScore();
    if (round()->getState() == Game::STATE_WIN) {
        EXPECT_GE(reached, 1000);
        ASSERT_TRUE(playUntil(
            [] {
                return round() != nullptr && round()->getStageID() == 2 &&
                       round()->getState() == Game::STATE_PLAYING;
            },
            60 * 30))
            << testing::PrintToString(shapes_);
        const auto* const carried = static_cast<ScoreEvent*>(EventControl::getEvent(ScoreEvent::TYPE));
        ASSERT_NE(carried, nullptr);
        EXPECT_GE(carried->getScore(), reached) << "the score is carried into level 2";
    } else {
        EXPECT_LT(reached, 1000);
        EXPECT_EQ(round()->getState(), Game::STATE_OVER);
    }
}

}  // namespace
