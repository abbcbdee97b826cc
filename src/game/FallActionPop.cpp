#include "game/FallActionPop.h"

#include "game/PopBubble.h"
#include "platform/MusicControl.h"

void FallActionPop::starting(const std::string motion, ACTION_DATA) {
    setSpriteMotion(motion);
}

void FallActionPop::updata() {
    updataSprite();
    if (stepToCell() == Step::Arrived) {
        over();
    }
}

void FallActionPop::overing() {
    owner->changeAction(PopBubble::STAND);
    // A block only passing a cell on its way down is handed on at once and makes no sound; it has
    // landed when there is no cell below or the one below is taken.
    const GameObjBase* const cell = owner->getParentSlot();
    if (cell == nullptr) {
        return;
    }
    const GameObjBase* const below = cell->getNearSlot(GameObjBase::DOWN);
    if (below == nullptr || below->getChip() != nullptr) {
        MusicControl::playSound("fall.mp3");
    }
}
