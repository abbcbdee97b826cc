/*
 * Holds the start, end and sprite steps that actions share; the sprite helpers do nothing for an
 * action without a sprite.
 */
#include "game/Action.h"

#include <utility>

#include "game/GameObjBase.h"
#include "sprite/FSprite.h"

void Action::start(std::string motion, ACTION_DATA data) {
    // Cleared before starting(), so an action that ends itself there stays stopped.
    stop = false;
    starting(std::move(motion), std::move(data));
}

void Action::over() {
    stop = true;
    // Runs before the owner is told, so overAction() comes after overing() has picked what
    // follows.
    overing();
    owner->overAction(this);
}

void Action::drawSprite() {
    if (sprite == nullptr) {
        return;
    }
    sprite->setX(owner->x + owner->gravityX + static_cast<float>(owner->getMapX()));
    sprite->setY(owner->y + owner->gravityY + static_cast<float>(owner->getMapY()));
    sprite->setRotateZ(owner->angle);
    sprite->setFlip(owner->mirror ? 1 : 0);
    sprite->draw();
}

void Action::updataSprite() {
    if (sprite != nullptr) {
        sprite->nextFrame();
    }
}

void Action::setSpriteMotion(std::string motion) {
    if (sprite != nullptr) {
        sprite->setMotion(motion);
    }
}
