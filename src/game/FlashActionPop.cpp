/*
 * Plays the motion to its end and hands over to STAND, or to FALL as soon as stepToCell() reports
 * movement.
 */
#include "game/FlashActionPop.h"

#include "game/PopBubble.h"
#include "sprite/FSprite.h"

void FlashActionPop::starting(const std::string motion, ACTION_DATA) {
    setSpriteMotion(motion);
}

void FlashActionPop::updata() {
    updataSprite();
    // Without a sprite there is no motion to wait for, so the hint ends at once.
    if (sprite == nullptr || sprite->isOver()) {
        over();
    } else if (stepToCell() == Step::Moved) {
        owner->changeAction(PopBubble::FALL);
    }
}

void FlashActionPop::overing() {
    owner->changeAction(PopBubble::STAND);
}
