#include "app/GameFlow.h"

#include "app/LoadGame.h"
#include "app/LoadMenu1.h"
#include "app/MainLoad.h"
#include "data/NoteDB.h"
#include "data/SystemTime.h"
#include "game/Game.h"
#include "scene/AB.h"
#include "scene/Scene.h"
#include "ui/Dialog.h"
#include "ui/Menu.h"
#include "ui/Note.h"
#include "ui/Option.h"
#include "ui/Over.h"
#include "ui/Pause.h"

// Splash -> MainLoad -> (Note ->) Menu -> LoadGame -> Game -> LoadGame of the next level ... -> Game -> Over
// -> LoadMenu1 -> Menu. Pause and Option open over a screen and close back to it; Pause can also leave the
// round for LoadMenu1. Every change but the first goes through the transition panel.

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
    if (Scene::getLayer(Pause::TYPE) != nullptr) {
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
