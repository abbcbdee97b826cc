// The board's rules without a screen: the deal, the group walk, gravity, column closing and the count of
// what is left, on a plain grid of colour numbers. The round deals from it and walks its groups on it; the
// lab's players search on it; a test plays the game's own board beside it and checks every state, so the
// round's step-by-step falls and closings cannot drift from where the rules end.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "rules/GameRandom.h"

struct Cell {
    int8_t row = 0;
    int8_t col = 0;
};

class RulesBoard {
public:
    // Room for the largest boards the lab plays (the game's is 10 x 9; puzzle test sets use 15 x 15).
    static constexpr int MAX_SIDE = 16;
    static constexpr int ROWS = 10;
    static constexpr int COLS = 9;
    static constexpr int LEVEL_COLOURS = 4;
    static constexpr int MIN_GROUP = 2;

    RulesBoard() = default;
    RulesBoard(int rows, int cols);

    // The game's deal, draw for draw: the pool, four colours out of it, then one colour per cell, bottom
    // row first and left to right. `draw(n)` gives 0 .. n - 1.
    template <class Draw>
    static RulesBoard deal(Draw&& draw, int rows = ROWS, int cols = COLS);
    // The same deal handed out position by position, `put(row, col, colour)`, for a board that keeps its
    // blocks elsewhere (the round's). Every position of rows x cols gets a draw, so a board with holes or
    // larger than this one's sides draws as a full one does.
    template <class Draw, class Put>
    static void dealEach(Draw&& draw, int rows, int cols, Put&& put);
    // Every cell a colour 1 .. colours, uniformly (the puzzle test sets' boards).
    static RulesBoard dealUniform(GameRandom& random, int rows, int cols, int colours);

    int rows() const { return rowCount; }
    int cols() const { return colCount; }
    // 0 for an empty cell; row 0 is the bottom row.
    int at(const int row, const int col) const { return cells[col][row]; }
    void set(const int row, const int col, const int colour) {
        blocks += (colour != 0 ? 1 : 0) - (cells[col][row] != 0 ? 1 : 0);
        cells[col][row] = static_cast<uint8_t>(colour);
    }
    int blocksLeft() const { return blocks; }

    // The group of the block at `start`, in the game's walk order (depth first: up, down, left, right),
    // the tapped block first; empty for an empty cell.
    std::vector<Cell> group(Cell start) const;
    // The size of `start`'s group, without keeping its cells.
    int groupSize(Cell start) const;
    // Removes the group of `start` when it holds two or more blocks, lets the blocks above fall and closes
    // the empty columns; returns the number of blocks removed (0 when nothing happened).
    int pop(Cell start);
    // Whether any two neighbours share a colour.
    bool hasMove() const;
    // The group the game's hint shows: its first block, scanning rows bottom up and each row left to right.
    bool firstMove(Cell& out) const;

    // One entry per group of two or more: a cell of it and its size.
    struct Move {
        Cell cell;
        int size = 0;
    };
    void moves(std::vector<Move>& out) const;

    bool operator==(const RulesBoard& other) const;

private:
    void collapse();

    std::array<std::array<uint8_t, MAX_SIDE>, MAX_SIDE> cells{};
    int rowCount = 0;
    int colCount = 0;
    int blocks = 0;
};

template <class Draw, class Put>
void RulesBoard::dealEach(Draw&& draw, const int rows, const int cols, Put&& put) {
    static constexpr int poolA[] = {1, 2, 3, 5, 7};
    static constexpr int poolB[] = {1, 2, 4, 6, 8};
    std::vector<int> pool;
    if (draw(100) > 49) {
        pool.assign(std::begin(poolA), std::end(poolA));
    } else {
        pool.assign(std::begin(poolB), std::end(poolB));
    }
    std::vector<int> colours;
    for (int n = 0; n < LEVEL_COLOURS; ++n) {
        const int k = draw(static_cast<int>(pool.size()));
        colours.push_back(pool[k]);
        pool.erase(pool.begin() + k);
    }
    for (int i = 0; i < rows; ++i) {
        for (int j = 0; j < cols; ++j) {
            put(i, j, colours[draw(LEVEL_COLOURS)]);
        }
    }
}

template <class Draw>
RulesBoard RulesBoard::deal(Draw&& draw, const int rows, const int cols) {
    RulesBoard board(rows, cols);
    // Positions past the largest side are drawn and dropped, as the game drops those without a cell.
    dealEach(draw, rows, cols, [&board](const int row, const int col, const int colour) {
        if (row < board.rows() && col < board.cols()) {
            board.set(row, col, colour);
        }
    });
    return board;
}
