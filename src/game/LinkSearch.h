// Finds the group of a block: the blocks of its colour that touch it edge to edge, through the cells'
// neighbour links. The board uses it for a tap and for the question whether a group of two is left.
#pragma once

#include <vector>

class GameObjBase;

class LinkSearch {
public:
    LinkSearch() = delete;

    // The group in depth-first pre-order (up, down, left, right), the block itself first; empty when
    // the block is null, in no cell or popping. Popping blocks never join a group.
    static std::vector<GameObjBase*> search(GameObjBase* block);
    // One step of the walk: adds `block` and walks on from its matching neighbours. False when the
    // block is in no cell or popping and so was not added.
    static bool checkMaxLink(std::vector<GameObjBase*>& list, GameObjBase* block);
    // Whether the walk goes on from `block` to `other`: same colour and not yet in the group.
    static bool checkObj(const std::vector<GameObjBase*>& list, GameObjBase* block, GameObjBase* other);
};
