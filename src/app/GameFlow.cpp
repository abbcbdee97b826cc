#include "app/GameFlow.h"

#include "app/HostLayer.h"
#include "app/LoadGame.h"
#include "app/LoadMenu1.h"
#include "app/MainLoad.h"
#include "data/DailyDB.h"
#include "data/NoteDB.h"
#include "data/SystemTime.h"
#include "data/UserDB.h"
#include "game/DailyRound.h"
#include "game/Game.h"
#include "scene/AB.h"
#include "scene/Scene.h"
#include "ui/DailyResult.h"
#include "ui/Dialog.h"
#include "ui/Menu.h"
#include "ui/NameEntry.h"
#include "ui/Note.h"
#include "ui/Option.h"
#include "ui/Over.h"
#include "ui/Pause.h"

// Splash -> MainLoad -> (Note ->) Menu -> LoadGame -> Game -> LoadGame of the next level ... -> Game -> Over
// -> LoadMenu1 -> Menu. Pause and Option open over a screen and close back to it; Pause can also leave the
// round for LoadMenu1. Every change but the first goes through the transition panel.
// The daily board: Note (or D on the menu) -> LoadGame of the day -> Game of the day -> (NameEntry, the
// first time a game is to be sent ->) DailyResult -> Menu, or LoadGame of the day again for practice. A
// day whose counted game is played opens on its DailyResult. The options open NameEntry to rename.

void GameFlow::toBoot() {
    Scene::setLayer(new MainLoad);
}

void GameFlow::toFirstScreen(LayerBase* const boot) {
    // A note is shown once a day: on the first launch of the day it comes before the menu.
    LayerBase* const next = SystemTime::curSystemYearDay() == NoteDB::getDay()
                                ? static_cast<LayerBase*>(new Menu)
                                : static_cast<LayerBase*>(new Note);
    Scene::setLayer(new AB(boot, next));
}

void GameFlow::toMenu() {
    Scene::setLayer(new AB(new Menu));
}

void GameFlow::toMenuLoading() {
    Scene::setLayer(new AB(new LoadMenu1(1)));
}

void GameFlow::toLevel(const int level, const int score) {
    Scene::setLayer(new AB(new LoadGame(level, score)));
}

void GameFlow::toRound(const int level) {
    Scene::setLayer(new AB(new Game(level)));
}

void GameFlow::toGameOver(const int level) {
    Scene::setLayer(new AB(new Over(level)));
}

void GameFlow::pressFrameButton() {
    if (auto* const entry = dynamic_cast<NameEntry*>(Scene::getLayer(NameEntry::TYPE))) {
        // A rename is let go, back to the options; a first entry goes on to the result without a name,
        // and the game waits to be sent until the options give it one.
        if (entry->getPurpose() == NameEntry::Purpose::Rename) {
            Scene::removeLayer(entry);
            Scene::addLayer(new AB(nullptr));
        } else {
            Scene::setLayer(new AB(new DailyResult(entry->getDay(), entry->getScore(), entry->isCounted())));
        }
    } else if (Scene::getLayer(Pause::TYPE) != nullptr) {
        Scene::removeLayer(Pause::TYPE);
        Scene::addLayer(new AB(nullptr));
    } else if (Scene::getLayer(Option::TYPE) != nullptr) {
        Scene::removeLayer(Option::TYPE);
        Scene::addLayer(new AB(nullptr));
    } else if (Scene::getLayer(Menu::TYPE) != nullptr) {
        Scene::addLayer(new AB(new Option));
    } else if (auto* const round = dynamic_cast<Game*>(Scene::getLayer(Game::TYPE))) {
        // Only a real round knows its level; anything else that takes the round's id is not paused.
        Scene::addLayer(new AB(new Pause(round->getStageID())));
    }
}

void GameFlow::openCredits() {
    Scene::addLayer(new Dialog);
}

void GameFlow::toDaily() {
    const int today = DailyRound::today();
    if (DailyDB::isPlayed(today)) {
        Scene::setLayer(new AB(new DailyResult(today, DailyResult::NO_GAME, false)));
    } else {
        toDailyLoading();
    }
}

void GameFlow::toDailyLoading() {
    Scene::setLayer(new AB(new LoadGame(1, 0, DailyRound::today())));
}

void GameFlow::toDailyRound(const int day) {
    Scene::setLayer(new AB(new Game(1, day)));
}

void GameFlow::toDailyResult(const int day, const int score, const bool counted) {
    // The server shows every entry under a name: the first game to be sent asks for one first.
    if (DailyDB::getState() == DailyDB::WAITING && !UserDB::isPlayerName(UserDB::getUserName())) {
        Scene::setLayer(
            new AB(new NameEntry(HostLayer::keyBoard, NameEntry::Purpose::FirstEntry, day, score, counted)));
        return;
    }
    Scene::setLayer(new AB(new DailyResult(day, score, counted)));
}

void GameFlow::openNameEntry() {
    Scene::addLayer(new AB(new NameEntry(HostLayer::keyBoard, NameEntry::Purpose::Rename)));
}

void GameFlow::nameEntered(LayerBase* const entry) {
    auto* const named = dynamic_cast<NameEntry*>(entry);
    if (named == nullptr) {
        return;
    }
    if (named->getPurpose() == NameEntry::Purpose::Rename) {
        // Back to the options it was opened over.
        Scene::removeLayer(named);
        Scene::addLayer(new AB(nullptr));
        return;
    }
    Scene::setLayer(new AB(new DailyResult(named->getDay(), named->getScore(), named->isCounted())));
}
