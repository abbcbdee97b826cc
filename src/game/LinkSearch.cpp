#include "game/LinkSearch.h"

#include <algorithm>

#include "game/GameObjBase.h"
#include "game/PopBubble.h"

std::vector<GameObjBase*> LinkSearch::search(GameObjBase* const block) {
    std::vector<GameObjBase*> list;
    if (block != nullptr) {
        checkMaxLink(list, block);
    }
    return list;
}

bool LinkSearch::checkMaxLink(std::vector<GameObjBase*>& list, GameObjBase* const block) {
    const GameObjBase* const cell = block->getParentSlot();
    // A popping block keeps its cell until its motion ends (a hinted one for the whole flash), but it has
    // already scored and left play: it joins no group, so a second tap cannot score it again.
    if (cell == nullptr || block->getActionType() == PopBubble::DEAD) {
        return false;
    }
    // Diagonal neighbours never join a group.
    GameObjBase* neighbours[4] = {};
    const int directions[4] = {GameObjBase::UP, GameObjBase::DOWN, GameObjBase::LEFT, GameObjBase::RIGHT};
    for (int i = 0; i < 4; ++i) {
        const GameObjBase* const near = cell->getNearSlot(directions[i]);
        neighbours[i] = near != nullptr ? near->getChip() : nullptr;
    }
    list.push_back(block);
    for (GameObjBase* const other : neighbours) {
        if (checkObj(list, block, other)) {
            checkMaxLink(list, other);
        }
    }
    return true;
}

bool LinkSearch::checkObj(const std::vector<GameObjBase*>& list, GameObjBase* const block,
                          GameObjBase* const other) {
    return other != nullptr && other->getColor() == block->getColor() &&
           std::find(list.begin(), list.end(), other) == list.end();
}
