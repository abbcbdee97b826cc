// What the four block actions share: a block walks towards the cell it belongs to, at its own speed,
// one step per frame.
#pragma once

#include "game/Action.h"
#include "game/GameObjBase.h"

class BlockAction : public Action {
public:
    BlockAction(GameObjBase* owner, FSprite* sprite) : Action(owner, sprite) {}

protected:
    enum class Step { NoCell, Moved, Arrived };

    // Cells sit on whole units; the target is truncated so that the last step lands exactly on it.
    Step stepToCell() {
        const GameObjBase* const cell = owner->getParentSlot();
        if (cell == nullptr) {
            return Step::NoCell;
        }
        return owner->isCanMove(static_cast<int>(cell->x), static_cast<int>(cell->y)) ? Step::Moved
                                                                                      : Step::Arrived;
    }
};
