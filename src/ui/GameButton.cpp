#include "ui/GameButton.h"

#include "platform/MusicControl.h"
#include "scene/Scene.h"
#include "scene/ScreenFlow.h"
#include "sprite/BoxCollide.h"
#include "sprite/FSprite.h"
#include "widgets/Led.h"

namespace {

const char* const kUp = "up";
const char* const kDown = "down";
const char* const kSound = "button.mp3";
constexpr int kFirstGame = 1;

}  // namespace

GameButton::GameButton(const int gameId, FSprite* const shared)
    : sprite(new FSprite(shared != nullptr ? shared->getSpriteSoul() : nullptr)), id(gameId) {
    sprite->setMotion(kUp);
}

GameButton::~GameButton() {
    delete sprite;
}

void GameButton::draw() {
    sprite->setX(x);
    sprite->setY(y);
    sprite->draw();
    sprite->nextFrame();
}

void GameButton::touchDown(const float px, const float py) {
    if (!isHit(px, py)) {
        return;
    }
    sprite->setMotion(kDown);
    if (auto* const lamp = static_cast<Led*>(Scene::getLayer(Led::TYPE))) {
        lamp->on();
    }
}

void GameButton::touchUp(const float px, const float py) {
    // Every lift lets the button go, so a press that slid off does not stay down.
    sprite->setMotion(kUp);
    if (!isHit(px, py)) {
        return;
    }
    select(id);
    MusicControl::playSound(kSound);
}

void GameButton::select(const int gameId) {
    if (gameId == kFirstGame) {
        ScreenFlow::get().toLevel(1, 0);
    }
}

bool GameButton::isHit(const float px, const float py) const {
    // Placed here as well as when drawn, so that the button is hit where the menu last put it.
    sprite->setX(x);
    sprite->setY(y);
    BoxCollide probe(static_cast<int>(px), static_cast<int>(py));
    return sprite->isCollision(&probe) != 0;
}
