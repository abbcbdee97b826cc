#include "game/DeadActionPiece.h"

#include <algorithm>

#include "game/GameObjBase.h"
#include "sprite/FSprite.h"

void DeadActionPiece::starting(std::string, ACTION_DATA) {
    // The motion goes on as it was.
    alpha = 1.0f;
}

void DeadActionPiece::updata() {
    updataSprite();
    // In single precision ten steps of 0.1 leave alpha just below 0, so the eleventh update ends the fade.
    if (alpha <= 0.0f) {
        over();
    }
    alpha -= 0.1f;
}

void DeadActionPiece::overing() {
    owner->dead = true;
}

void DeadActionPiece::draw() {
    if (sprite == nullptr) {
        return;
    }
    sprite->setX(owner->x + static_cast<float>(owner->getMapX()));
    sprite->setY(owner->y + static_cast<float>(owner->getMapY()));
    sprite->setRotateZ(owner->angle);
    sprite->setFlip(owner->mirror ? 1 : 0);
    SP_PROPERTY property = sprite->getProperty();
    // Past the last step alpha is a little below 0, and a colour multiplier has no meaning there.
    property.alpha = std::max(alpha, 0.0f);
    sprite->setProperty(property);
    sprite->draw();
}
