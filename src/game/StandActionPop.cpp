/*
 * Waits until stepToCell() reports a move towards a new cell, then switches the block to FALL.
 */
#include "game/StandActionPop.h"

#include "game/PopBubble.h"

void StandActionPop::starting(const std::string motion, ACTION_DATA) {
    setSpriteMotion(motion);
}

void StandActionPop::updata() {
    updataSprite();
    if (stepToCell() == Step::Moved) {
        owner->changeAction(PopBubble::FALL);
    }
}

void StandActionPop::overing() {
    owner->changeAction(PopBubble::STAND);
}
