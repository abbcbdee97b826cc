// Shared by the boot, transition and round tests: the layer stack written out by kind, bottom first, and
// whole frames run until the stack reaches a given shape, with every shape it passed through on the way.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "app/LoadGame.h"
#include "app/LoadMenu1.h"
#include "app/MainLoad.h"
#include "game/EventBase.h"
#include "game/EventControl.h"
#include "game/Game.h"
#include "game/GameKit.h"
#include "game/GameObjBase.h"
#include "game/ObjControl.h"
#include "game/OverEventPop.h"
#include "game/PopBubble.h"
#include "game/ScoreEvent.h"
#include "game/Slot.h"
#include "game/TipsEvent.h"
#include "game/WinEventPop.h"
#include "scene/AB.h"
#include "scene/LayerBase.h"
#include "scene/Scene.h"
#include "scene/Splash.h"
#include "sprite/FSprite.h"
#include "sprite/SpriteList.h"
#include "ui/Menu.h"

namespace passagekit {

using Stack = std::vector<std::string>;

// Layers of type 0 cannot be told apart by type, so they are named by class; a dead layer ends in "+".
inline std::string nameOf(LayerBase* const layer) {
    std::string name = "type " + std::to_string(layer->getType());
    if (dynamic_cast<Splash*>(layer)) {
        name = "Splash";
    } else if (dynamic_cast<MainLoad*>(layer)) {
        name = "MainLoad";
    } else if (dynamic_cast<LoadGame*>(layer)) {
        name = "LoadGame";
    } else if (dynamic_cast<LoadMenu1*>(layer)) {
        name = "LoadMenu1";
    } else if (dynamic_cast<AB*>(layer)) {
        name = "AB";
    } else if (dynamic_cast<Menu*>(layer)) {
        name = "Menu";
    } else if (dynamic_cast<Game*>(layer)) {
        name = "Game";
    }
    return layer->isDead() ? name + "+" : name;
}

// The layers bottom first, then "frozen" while the stack's updates are stopped.
inline Stack stack() {
    Stack names;
    for (LayerBase* const layer : Scene::layerList) {
        names.push_back(nameOf(layer));
    }
    if (Scene::isPause) {
        names.push_back("frozen");
    }
    return names;
}

template <typename T>
T* top() {
    return Scene::layerList.empty() ? nullptr : dynamic_cast<T*>(Scene::layerList.back());
}

// Runs whole frames with `frame` until `done` holds after one (at most `cap` frames) and returns the shapes
// the stack took, each once in the order they came, starting with the shape before the first frame.
// `eachFrame` runs before every frame, e.g. to tap.
inline std::vector<Stack> runUntil(const std::function<void()>& frame, const std::function<bool()>& done,
                                   const int cap, const std::function<void()>& eachFrame = {}) {
    std::vector<Stack> shapes{stack()};
    for (int i = 0; i < cap; ++i) {
        if (eachFrame) {
            eachFrame();
        }
        frame();
        if (stack() != shapes.back()) {
            shapes.push_back(stack());
        }
        if (done()) {
            return shapes;
        }
    }
    ADD_FAILURE() << "the stack did not get there in " << cap << " frames";
    return shapes;
}

// The stack is exactly these layers (names as stack() writes them).
inline std::function<bool()> is(const Stack& expected) {
    return [expected] { return stack() == expected; };
}

// Every screen's lamp is the catalogue's one sprite: a flash has just been started when it plays "flash"
// from its first frame (a draw advances it).
inline bool flashStarted() {
    const FSprite* const lamp = SpriteList::getMenuSprite("led");
    return lamp->getMotion() == "flash" && lamp->getFrame() == 0;
}

inline std::vector<int> eventTypes() {
    std::vector<int> types;
    for (EventBase* const event : EventControl::getEventList()) {
        types.push_back(event->getType());
    }
    return types;
}

// The round on top of the stack plays `level` on a board of its own, dealt into an empty registry, with
// the level's events and the score carried into it.
inline void expectFreshRound(const int level, const int score) {
    Game* const round = top<Game>();
    ASSERT_NE(round, nullptr) << ::testing::PrintToString(stack());
    EXPECT_EQ(round->getStageID(), level);
    const std::vector<GameObjBase*> objects = ObjControl::getGameList();
    ASSERT_EQ(objects.size(), 180u) << "90 cells and their blocks, nothing left of an earlier round";
    EXPECT_EQ(objects.front()->id, 10000);
    EXPECT_EQ(objects.front()->getType(), Slot::TYPE);
    int blocks = 0;
    for (GameObjBase* const obj : objects) {
        blocks += obj->getType() == PopBubble::TYPE ? 1 : 0;
    }
    EXPECT_EQ(blocks, 90);
    EXPECT_EQ(eventTypes(),
              (std::vector<int>{WinEventPop::TYPE, OverEventPop::TYPE, ScoreEvent::TYPE, TipsEvent::TYPE}));
    const auto* const target = static_cast<WinEventPop*>(EventControl::getEvent(WinEventPop::TYPE));
    ASSERT_NE(target, nullptr);
    EXPECT_EQ(target->getTarget(), WinEventPop::getTarget(level));
    const auto* const scored = static_cast<ScoreEvent*>(EventControl::getEvent(ScoreEvent::TYPE));
    ASSERT_NE(scored, nullptr);
    EXPECT_EQ(scored->getScore(), score);
}

}  // namespace passagekit
