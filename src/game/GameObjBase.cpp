/*
 * Manages a board object's sprite, display offset and cell links, where setNearSlot joins
 * neighbours and updataParentSlot moves a block between cells.
 */
#include "game/GameObjBase.h"

#include "data/Util.h"
#include "sprite/FSprite.h"
#include "sprite/SpriteList.h"

GameObjBase::~GameObjBase() {
    delete sprite;
}

void GameObjBase::setSprite(const int kind) {
    delete sprite;
    sprite = new FSprite(SpriteList::getBlockSprite(kind));
    sprite->setMotion("stand");
}

void GameObjBase::updataGravity() {
    const float length = Util::getLength(0.0f, 0.0f, gravityX, gravityY);
    // An offset 25 long shrinks to 12.5, 6.25, 3.125, 1.56 and 0.78 on successive calls; the sixth
    // clears it.
    if (length <= 1.0f) {
        gravityX = 0.0f;
        gravityY = 0.0f;
        return;
    }
    const float towardsZero = Util::getAngle(gravityX, gravityY, 0.0f, 0.0f, length);
    Util::getAngleMove(gravityX, gravityY, towardsZero, length / 2.0f);
}

void GameObjBase::setNearSlot(const int dir, GameObjBase* const slot) {
    if (dir >= UP && dir <= DOWN_RIGHT) {
        nearSlot[dir] = slot;
    }
}

GameObjBase* GameObjBase::getNearSlot(const int dir) const {
    return dir >= UP && dir <= DOWN_RIGHT ? nearSlot[dir] : nullptr;
}

void GameObjBase::updataParentSlot(GameObjBase* const slot) {
    // The old cell is emptied before the new one is filled, so re-entering the same cell leaves
    // its chip set.
    if (parentSlot != nullptr) {
        parentSlot->setChip(nullptr);
    }
    if (slot != nullptr) {
        slot->setChip(this);
    }
    parentSlot = slot;
}
