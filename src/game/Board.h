// The board of a round: a 10 x 9 grid of cells, each dealt a block at the start. It takes the taps on
// blocks, pops the tapped group, hands falling blocks down, closes empty columns and answers whether a
// group of two is left. The registry owns the cells and blocks; the board keeps a table of the cells.
// The deal and the groups are the rules' own: the board hands the rules its colours and takes their answer.
#pragma once

#include <array>
#include <vector>

#include "graphics/Vec2.h"
#include "rules/RulesBoard.h"
#include "scene/LayerBase.h"

class DailyRound;
class GameObjBase;
class Slot;

class Board : public LayerBase {
public:
    static constexpr int TYPE = 37;
    // Neighbour look-ups reach one row and one column beyond the grid, so both sizes stay below this.
    static constexpr int GRID_LIMIT = 30;

    Board();
    ~Board() override = default;

    void init() override;
    void draw() override {}
    void updata(int arg) override;
    void touchDown(float x, float y) override;
    void touchUp(float, float) override {}
    void touchMove(float, float) override {}
    int getType() override { return TYPE; }

    // The centre of a cell.
    Vec2 gridToView(int row, int col) const;
    // Null outside the grid and where no cell was made.
    Slot* getSlot(int row, int col) const;
    // The first group of two or more, scanning cells bottom row first and left to right; empty if none.
    std::vector<GameObjBase*> getAnableTouchList() const;
    // Every block stands in its cell, no empty column is left of a filled one and none is popping: the
    // board is what the rules' board is after the same taps.
    bool standsStill() const;
    // The cell that holds `block`; false when no cell does.
    bool cellOf(const GameObjBase* block, int& row, int& col) const;
    // The colours of the blocks in play as the rules count cells: a popping block keeps its cell until
    // its motion ends, but it has scored and left play, so its cell reads empty.
    RulesBoard inPlay() const;
    // The group of the block in (row, col) in the rules' walk order, that block first; empty for an
    // empty cell, a popping block or a cell outside the grid.
    std::vector<GameObjBase*> groupAt(int row, int col) const;

    // A board of the daily round deals the day's board and takes a tap only while it stands still, so
    // that every tap it records pops on the rules' board what it popped here. Not owned; set before init.
    void setDaily(DailyRound* round) { daily = round; }

    void initSlots(int rows, int cols, const int* mask);
    void initSlotsNear(int rows, int cols);
    void initChips(int rows, int cols);
    // Every block stands exactly in its cell and none has an empty cell below it.
    bool checkAllPause() const;
    bool checkNullCol(int col) const;
    // Closes the lowest empty column, once the board has settled; at most one per frame.
    void pushLeft();
    void pushLeftAllCol(int col);
    void pushLeftCol(int col);

    static int maxRow;
    static int maxCol;
    // Row-major with a stride of maxCol; non-zero makes a cell.
    static int slotData[100];

    int cellW = 60;
    int cellH = 60;
    float originX = 50.0f;
    float originY = 160.0f;

private:
    // The blocks in those cells, in the same order.
    std::vector<GameObjBase*> blocksOf(const std::vector<Cell>& cells) const;

    std::array<std::array<Slot*, GRID_LIMIT>, GRID_LIMIT> grid{};
    DailyRound* daily = nullptr;
};
