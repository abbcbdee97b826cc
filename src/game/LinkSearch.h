// Finds the group of a block: the blocks of its colour that touch it edge to edge. The walk is the
// rules' own; this asks the board that holds the block. The board uses it for a tap, the host's preview
// for the group a tap would pop.
#pragma once

#include <vector>

class GameObjBase;

class LinkSearch {
public:
    LinkSearch() = delete;

    // The group in depth-first pre-order (up, down, left, right), the block itself first; empty when
    // the block is null, in no board's cell or popping. Popping blocks never join a group.
    static std::vector<GameObjBase*> search(GameObjBase* block);
};
