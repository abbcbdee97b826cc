// Shared by the gameplay tests: the test world (640 x 960, the real resources) with the catalogue loaded,
// the virtual clock at a fixed frame time, and a stand-in for the round layer that drives the registry and
// the events as the round does in its playing state, with the board (and whatever else a test adds) as its
// children.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "data/SystemTime.h"
#include "data/Util.h"
#include "engine/headless/HeadlessBackend.h"
#include "game/Board.h"
#include "game/EventControl.h"
#include "game/Game.h"
#include "game/GameControl.h"
#include "game/GameObjBase.h"
#include "game/ObjControl.h"
#include "game/OverEventPop.h"
#include "game/ScoreEvent.h"
#include "game/TipsEvent.h"
#include "game/WinEventPop.h"
#include "graphics/GraphicsGL.h"
#include "platform/MusicControl.h"
#include "scene/LayerBase.h"
#include "scene/Scene.h"
#include "sprite/SpriteList.h"
#include "support/TestWorld.h"

namespace gamekit {

constexpr int kWidth = testworld::kWidth;
constexpr int kHeight = testworld::kHeight;
constexpr float kFrame = 1.0f / 60.0f;

// The round's type, so that whatever looks the round up finds this.
class TestRound : public LayerBase {
public:
    int getType() override { return Game::TYPE; }
    void updata(int) override {
        ObjControl::updataObjList(0);
        EventControl::updata();
    }
    void draw() override { ObjControl::drawObjList(); }
    void touchDown(float x, float y) override { EventControl::touchDown(x, y); }
};

class GameTest : public testworld::WorldTest {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(WorldTest::SetUp());
        // The short design: the renderer the world set up for the surface is already the screen's.
        Scene::init(kWidth, kHeight);
        SpriteList::loadUI();
        SystemTime::deltaTime = kFrame;
        Util::seedRandom(1);
        // As the loading step of every level sets it.
        GameControl::setBox(Scene::SCREEN_H / 2 - 450, Scene::SCREEN_H / 2 + 450, Scene::SCREEN_W / 2 - 280,
                            Scene::SCREEN_W / 2 + 280, Scene::SCREEN_H / 2 - 320);
    }

    // Between the cases of one test: an empty stack, registry and event list, and no sound played yet, in
    // the same world (the catalogue and the generator stay as they are).
    void clearRound() {
        Scene::reset();
        ObjControl::clear();
        EventControl::clear();
        MusicControl::reset();
        clearSounds();
        Scene::init(kWidth, kHeight);
    }

    // The round stand-in on the stack, with a board dealt from the generator's current state.
    Board* startRound() {
        round_ = new TestRound;
        Scene::addLayer(round_);
        board_ = new Board;
        round_->addChild(board_);
        return board_;
    }

    // The loading step's events, in its order.
    static void registerEvents(const int level, const int score) {
        static_cast<WinEventPop*>(EventControl::buildEvent(new WinEventPop))->init(level);
        EventControl::buildEvent(new OverEventPop);
        static_cast<ScoreEvent*>(EventControl::buildEvent(new ScoreEvent))->init(score);
        EventControl::buildEvent(new TipsEvent);
    }

    static ScoreEvent* scoreEvent() {
        return static_cast<ScoreEvent*>(EventControl::getEvent(ScoreEvent::TYPE));
    }

    // One frame as the host runs it: the stack updates and draws, then the clock moves on by 1/60 s.
    void frame(const int count = 1) {
        for (int i = 0; i < count; ++i) {
            Scene::updata(0);
            Scene::draw();
            backend().clock().advanceFrame();
        }
    }

    void tap(const float x, const float y) {
        Scene::touchDown(x, y);
        Scene::touchUp(x, y);
    }

    // The effects asked of the audio player since the last clear, by file name.
    std::vector<std::string> soundsPlayed() const {
        std::vector<std::string> names;
        for (const auto& call : backend().audio().calls()) {
            if (call.kind == engine::RecordingAudioPlayer::Kind::Effect) {
                names.push_back(call.path.substr(call.path.find_last_of('/') + 1));
            }
        }
        return names;
    }
    void clearSounds() { backend().audio().clear(); }

    static std::vector<GameObjBase*> objectsOfType(const int type) {
        std::vector<GameObjBase*> found;
        for (GameObjBase* const obj : ObjControl::getGameList()) {
            if (obj->getType() == type) {
                found.push_back(obj);
            }
        }
        return found;
    }

    TestRound* round_ = nullptr;
    Board* board_ = nullptr;
};

}  // namespace gamekit
