// A cell of the board: holds at most one block (its chip) and knows its eight neighbours. Each frame it
// hands a block that stands exactly on it down to an empty cell below, which is how blocks fall.
#pragma once

#include "game/GameObjBase.h"

class Board;

class Slot : public GameObjBase {
public:
    static constexpr int TYPE = 18;

    explicit Slot(int id);

    void init(INIT_OBJ_DATA& data) override;
    void updata(int) override { gravityReaction(); }
    void draw() override {}
    int getType() override { return TYPE; }
    bool isStop() override { return true; }

    // Hands the block down only once it has arrived exactly, so a fall goes one cell at a time.
    void gravityReaction();
    // Moves `block` into the cell below when that cell exists and is empty; false otherwise.
    bool fallBottom(GameObjBase* block);

    // The board that made the cell, which answers for the groups of its blocks; not owned.
    void setBoard(const Board* owner) { board = owner; }
    const Board* getBoard() const { return board; }

private:
    const Board* board = nullptr;
};
