/*
 * Keeps a cell's place and size, and on each update offers its block to the cell below.
 */
#include "game/Slot.h"

Slot::Slot(const int id) {
    this->id = id;
    width = 47;
}

void Slot::init(INIT_OBJ_DATA& data) {
    x = static_cast<float>(data.x);
    y = static_cast<float>(data.y);
    row = data.row;
    col = data.col;
    width = data.width;
    height = data.height;
}

void Slot::gravityReaction() {
    GameObjBase* const block = getChip();
    // Exact float equality: a block even a fraction off the cell is still travelling and is left
    // alone.
    if (block != nullptr && block->x == x && block->y == y) {
        fallBottom(block);
    }
}

bool Slot::fallBottom(GameObjBase* const block) {
    GameObjBase* const below = getNearSlot(DOWN);
    if (below == nullptr || below->getChip() != nullptr) {
        return false;
    }
    block->updataParentSlot(below);
    return true;
}
