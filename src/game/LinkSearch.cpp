#include "game/LinkSearch.h"

#include "game/Board.h"
#include "game/GameObjBase.h"
#include "game/Slot.h"

std::vector<GameObjBase*> LinkSearch::search(GameObjBase* const block) {
    GameObjBase* const cell = block != nullptr ? block->getParentSlot() : nullptr;
    if (cell == nullptr || cell->getType() != Slot::TYPE) {
        return {};
    }
    const auto* const slot = static_cast<const Slot*>(cell);
    const Board* const board = slot->getBoard();
    // A cell the board does not hold where it says would walk someone else's blocks.
    if (board == nullptr || board->getSlot(slot->row, slot->col) != slot) {
        return {};
    }
    return board->groupAt(slot->row, slot->col);
}
