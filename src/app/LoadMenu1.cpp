/*
 * Leads from a round back to the menu while a spinner turns. updata() steps a counter whose chosen
 * values clear the round, call OnFlashLed and ask the flow for the menu, and the other updates
 * prefetch sprites.
 */
#include "app/LoadMenu1.h"

#include "data/UserDB.h"
#include "game/EventControl.h"
#include "game/GameControl.h"
#include "game/ObjControl.h"
#include "platform/MusicControl.h"
#include "scene/Scene.h"
#include "scene/ScreenFlow.h"
#include "sprite/FSprite.h"
#include "sprite/SpriteList.h"
#include "widgets/Box.h"

namespace {

// The counter grows by five per update, so these fall on updates 3, 17 and 21.
constexpr int kStep = 5;
// These values must be multiples of kStep, as the switch tests for equality: the counter runs 0,
// 5, 10, so 12 would be skipped and its step never run.
constexpr int kClearRound = 10;
constexpr int kFlash = 80;
constexpr int kOpenMenu = 100;

}  // namespace

LoadMenu1::LoadMenu1(int) {}

void LoadMenu1::init() {
    x = static_cast<float>(Scene::SCREEN_W / 2);
    y = static_cast<float>(Scene::SCREEN_H / 2);
    spinner = SpriteList::getLoadSprite("load");
    spinner->setMotion("s1");
    spinner->setX(static_cast<float>(Scene::SCREEN_W / 2));
    spinner->setY(static_cast<float>(Scene::SCREEN_H / 2 + 50));
    addBackChild(new Box);
}

void LoadMenu1::draw() {
    spinner->draw();
    // The spinner advances once per draw, independently of the counter.
    spinner->nextFrame();
}

void LoadMenu1::updata(int) {
    switch (counter) {
        case kClearRound:
            ObjControl::clear();
            EventControl::clear();
            GameControl::OnFlashLed();
            break;
        case kFlash:
            GameControl::OnFlashLed();
            break;
        case kOpenMenu:
            // Reached once, since the counter moves on to 105 and never returns to 100.
            ScreenFlow::get().toMenu();
            MusicControl::setMusicOpen(UserDB::isMusic());
            MusicControl::setSoundOpen(UserDB::isSound());
            break;
        default:
            // Whatever the boot screen has not loaded yet.
            SpriteList::prefetchNext();
            break;
    }
    counter += kStep;
}
