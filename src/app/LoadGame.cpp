#include "app/LoadGame.h"

#include "data/UserDB.h"
#include "data/Util.h"
#include "game/EventControl.h"
#include "game/Game.h"
#include "game/GameControl.h"
#include "game/ObjControl.h"
#include "game/OverEventPop.h"
#include "game/ScoreEvent.h"
#include "game/TipsEvent.h"
#include "game/WinEventPop.h"
#include "graphics/GraphicsGL.h"
#include "platform/MusicControl.h"
#include "rules/DailyBoard.h"
#include "scene/Scene.h"
#include "scene/ScreenFlow.h"
#include "sprite/SpriteList.h"
#include "widgets/Box.h"

namespace {

// The counter grows by two per update, so these fall on updates 6, 11, 31, 41 and 51.
constexpr int kStep = 2;
// The switch in updata tests for equality, so each value has to be one the counter lands on: 25
// would be skipped between 24 and 26.
constexpr int kClearRound = 10;
constexpr int kSetBox = 20;
constexpr int kBuildEvents = 60;
constexpr int kFlash = 80;
constexpr int kStartRound = 100;

// The loading strip holds the digits and the signs of a number strip.
constexpr unsigned kStripImages = 17;
// The date line of the daily board sits under the level's number, in the pale gold of the strip's top.
constexpr int kDayLineDy = -40;

}  // namespace

LoadGame::LoadGame(const int level, const int score) : LoadGame(level, score, Game::NO_DAY) {}

LoadGame::LoadGame(const int level, const int score, const int day)
    : level(level), carriedScore(score), day(day) {
    if (day != Game::NO_DAY) {
        dayLine = "Daily board " + daily::dayName(day);
    }
}

void LoadGame::init() {
    x = static_cast<float>(Scene::SCREEN_W / 2);
    y = static_cast<float>(Scene::SCREEN_H / 2);
    levelText = SpriteList::getLoadTexture("level_text");
    digits = SpriteList::getLoadTexList("num1", kStripImages);
    addBackChild(new Box);
}

void LoadGame::draw() {
    GraphicsGL::drawTexture(levelText, static_cast<int>(x + 30), static_cast<int>(y + 40),
                            GraphicsGL::BOTTOM_RIGHT);
    Util::drawNumber(digits, Util::parseString(level), 1.0f, 1.0f, static_cast<int>(x + 40),
                     static_cast<int>(y + 28), GraphicsGL::BOTTOM_LEFT, -5);
    if (!dayLine.empty()) {
        GraphicsGL::setColor(255, 243, 184, 255);
        GraphicsGL::drawString(dayLine, static_cast<int>(x), static_cast<int>(y) + kDayLineDy,
                               GraphicsGL::CENTER);
    }
}

void LoadGame::updata(int) {
    switch (counter) {
        case kClearRound:
            // The last round's objects and events go only now, while this screen hides them.
            ObjControl::clear();
            EventControl::clear();
            GameControl::OnFlashLed();
            break;
        case kSetBox:
            GameControl::setBox(Scene::SCREEN_H / 2 - 450, Scene::SCREEN_H / 2 + 450,
                                Scene::SCREEN_W / 2 - 280, Scene::SCREEN_W / 2 + 280,
                                Scene::SCREEN_H / 2 - 320);
            break;
        case kBuildEvents:
            // The daily board has no target: its round ends when no group is left.
            if (day == Game::NO_DAY) {
                static_cast<WinEventPop*>(EventControl::buildEvent(new WinEventPop))->init(level);
            }
            EventControl::buildEvent(new OverEventPop);
            static_cast<ScoreEvent*>(EventControl::buildEvent(new ScoreEvent))->init(carriedScore);
            EventControl::buildEvent(new TipsEvent);
            break;
        case kFlash:
            GameControl::OnFlashLed();
            break;
        case kStartRound:
            if (day == Game::NO_DAY) {
                ScreenFlow::get().toRound(level);
            } else {
                ScreenFlow::get().toDailyRound(day);
            }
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
