/*
 * Keeps the board as columns of colour numbers, cells[col][row], with 0 for empty and row 0 at the
 * bottom. A pop flood-fills the group with zeros, lowers the block count and then collapses the
 * grid, so the next query sees a settled board. hasMove and moves rely on that: they stop climbing
 * a column at its first empty cell, and would miss blocks floating above a gap. The flood fills
 * stop at the board's edge and join cells by side only, not diagonally.
 */
#include "rules/RulesBoard.h"

#include <algorithm>

namespace {

using Seen = std::array<std::array<bool, RulesBoard::MAX_SIDE>, RulesBoard::MAX_SIDE>;

// The game walks depth first and takes up, down, left, right in that order; the list is its pre-order.
void walk(const RulesBoard& board, const Cell c, const int colour, Seen& seen, std::vector<Cell>& out) {
    // Marked on entry, and tested again just before each step, so a cell that an earlier branch
    // has reached is not listed twice.
    seen[c.col][c.row] = true;
    out.push_back(c);
    const Cell next[4] = {
        Cell{static_cast<int8_t>(c.row + 1), c.col}, Cell{static_cast<int8_t>(c.row - 1), c.col},
        Cell{c.row, static_cast<int8_t>(c.col - 1)}, Cell{c.row, static_cast<int8_t>(c.col + 1)}};
    for (const Cell n : next) {
        // The bounds come first because the tests short-circuit: seen is not indexed with -1 or
        // with a side past the board.
        if (n.row < 0 || n.col < 0 || n.row >= board.rows() || n.col >= board.cols() || seen[n.col][n.row]) {
            continue;
        }
        if (board.at(n.row, n.col) == colour) {
            walk(board, n, colour, seen, out);
        }
    }
}

}  // namespace

// Sides are clamped to 0 .. MAX_SIDE, so asking for 20 rows gives 16. All cells start empty and
// the block count at 0.
RulesBoard::RulesBoard(const int rows, const int cols)
    : rowCount(std::clamp(rows, 0, MAX_SIDE)), colCount(std::clamp(cols, 0, MAX_SIDE)) {}

RulesBoard RulesBoard::dealUniform(GameRandom& random, const int rows, const int cols, const int colours) {
    RulesBoard board(rows, cols);
    // The order of the draws is part of the result: the same seed gives the same board only while
    // rows go bottom up and cells left to right. With colours = 0, getRandom returns 0 and every
    // cell gets colour 1.
    for (int i = 0; i < board.rowCount; ++i) {
        for (int j = 0; j < board.colCount; ++j) {
            board.set(i, j, 1 + random.getRandom(colours));
        }
    }
    return board;
}

std::vector<Cell> RulesBoard::group(const Cell start) const {
    std::vector<Cell> out;
    if (start.row < 0 || start.col < 0 || start.row >= rowCount || start.col >= colCount) {
        return out;
    }
    const int colour = at(start.row, start.col);
    if (colour == 0) {
        return out;
    }
    Seen seen{};
    walk(*this, start, colour, seen, out);
    return out;
}

int RulesBoard::groupSize(const Cell start) const {
    if (start.row < 0 || start.col < 0 || start.row >= rowCount || start.col >= colCount) {
        return 0;
    }
    const int colour = at(start.row, start.col);
    if (colour == 0) {
        return 0;
    }
    Seen seen{};
    // One slot per possible cell is enough, because a cell is marked seen when it is pushed, not
    // when it is popped, and so enters the stack at most once.
    Cell stack[MAX_SIDE * MAX_SIDE];
    int top = 0;
    int size = 0;
    stack[top++] = start;
    seen[start.col][start.row] = true;
    while (top > 0) {
        const Cell c = stack[--top];
        ++size;
        const int r = c.row;
        const int k = c.col;
        if (r + 1 < rowCount && !seen[k][r + 1] && cells[k][r + 1] == colour) {
            seen[k][r + 1] = true;
            stack[top++] = Cell{static_cast<int8_t>(r + 1), c.col};
        }
        if (r > 0 && !seen[k][r - 1] && cells[k][r - 1] == colour) {
            seen[k][r - 1] = true;
            stack[top++] = Cell{static_cast<int8_t>(r - 1), c.col};
        }
        if (k > 0 && !seen[k - 1][r] && cells[k - 1][r] == colour) {
            seen[k - 1][r] = true;
            stack[top++] = Cell{c.row, static_cast<int8_t>(k - 1)};
        }
        if (k + 1 < colCount && !seen[k + 1][r] && cells[k + 1][r] == colour) {
            seen[k + 1][r] = true;
            stack[top++] = Cell{c.row, static_cast<int8_t>(k + 1)};
        }
    }
    return size;
}

int RulesBoard::pop(const Cell start) {
    if (start.row < 0 || start.col < 0 || start.row >= rowCount || start.col >= colCount) {
        return 0;
    }
    const int colour = at(start.row, start.col);
    if (colour == 0) {
        return 0;
    }
    // The size is needed before anything is cleared: the fill below erases as it goes, and a lone
    // block has to stay.
    if (groupSize(start) < MIN_GROUP) {
        return 0;
    }
    // Cleared cells are marked 0 as they are found, so the fill needs no table of its own.
    Cell stack[MAX_SIDE * MAX_SIDE];
    int top = 0;
    int removed = 0;
    stack[top++] = start;
    // Cleared before the loop, or a neighbour would find the start again and count it twice.
    cells[start.col][start.row] = 0;
    while (top > 0) {
        const Cell c = stack[--top];
        ++removed;
        const int r = c.row;
        const int k = c.col;
        if (r + 1 < rowCount && cells[k][r + 1] == colour) {
            cells[k][r + 1] = 0;
            stack[top++] = Cell{static_cast<int8_t>(r + 1), c.col};
        }
        if (r > 0 && cells[k][r - 1] == colour) {
            cells[k][r - 1] = 0;
            stack[top++] = Cell{static_cast<int8_t>(r - 1), c.col};
        }
        if (k > 0 && cells[k - 1][r] == colour) {
            cells[k - 1][r] = 0;
            stack[top++] = Cell{c.row, static_cast<int8_t>(k - 1)};
        }
        if (k + 1 < colCount && cells[k + 1][r] == colour) {
            cells[k + 1][r] = 0;
            stack[top++] = Cell{c.row, static_cast<int8_t>(k + 1)};
        }
    }
    // The fill writes to cells directly and not through set(), so the count is brought in line
    // here.
    blocks -= removed;
    collapse();
    return removed;
}

// Blocks fall to the bottom of their column in their order; then the columns left with blocks move left
// over the empty ones, keeping their order. The game gets there one cell per step; where it ends is this.
void RulesBoard::collapse() {
    // The next column to fill. It never runs ahead of k, so a move to the left only overwrites a
    // column already dealt with.
    int outCol = 0;
    for (int k = 0; k < colCount; ++k) {
        std::array<uint8_t, MAX_SIDE>& column = cells[k];
        int outRow = 0;
        for (int r = 0; r < rowCount; ++r) {
            if (column[r] != 0) {
                // Packing in place works because outRow never passes r. From the bottom, 3, 0, 5,
                // 0 becomes 3, 5 and, after the loop below, 3, 5, 0, 0.
                column[outRow++] = column[r];
            }
        }
        // Without this the old copies of fallen blocks would remain above the packed ones.
        for (int r = outRow; r < rowCount; ++r) {
            column[r] = 0;
        }
        if (outRow > 0) {
            // A column already in its place is left alone, since the fill(0) would wipe it. With
            // column 1 empty, column 2 is copied to 1 and then emptied, so its blocks do not exist
            // twice.
            if (outCol != k) {
                cells[outCol] = column;
                column.fill(0);
            }
            ++outCol;
        }
    }
}

bool RulesBoard::hasMove() const {
    for (int k = 0; k < colCount; ++k) {
        for (int r = 0; r < rowCount; ++r) {
            const int c = cells[k][r];
            if (c == 0) {
                break;
            }
            // Looking up and right is enough: each neighbouring pair is met from its lower or its
            // left cell.
            if ((r + 1 < rowCount && cells[k][r + 1] == c) || (k + 1 < colCount && cells[k + 1][r] == c)) {
                return true;
            }
        }
    }
    return false;
}

bool RulesBoard::firstMove(Cell& out) const {
    for (int r = 0; r < rowCount; ++r) {
        for (int k = 0; k < colCount; ++k) {
            const int c = cells[k][r];
            if (c == 0) {
                // Rows are scanned across columns here, so an empty cell says nothing about the
                // next one and the scan goes on. If no group is found, out keeps its old value.
                continue;
            }
            if ((r + 1 < rowCount && cells[k][r + 1] == c) || (r > 0 && cells[k][r - 1] == c) ||
                (k > 0 && cells[k - 1][r] == c) || (k + 1 < colCount && cells[k + 1][r] == c)) {
                out = Cell{static_cast<int8_t>(r), static_cast<int8_t>(k)};
                return true;
            }
        }
    }
    return false;
}

void RulesBoard::moves(std::vector<Move>& out) const {
    out.clear();
    // One table serves all the fills, so each group is counted once, from the first of its cells
    // in the scan: the lowest one in its leftmost column. A column of 2, 2, 5 standing alone gives
    // one entry, row 0 with size 2.
    Seen seen{};
    Cell stack[MAX_SIDE * MAX_SIDE];
    for (int k = 0; k < colCount; ++k) {
        for (int r = 0; r < rowCount; ++r) {
            const int colour = cells[k][r];
            if (colour == 0) {
                break;
            }
            if (seen[k][r]) {
                continue;
            }
            int top = 0;
            int size = 0;
            stack[top++] = Cell{static_cast<int8_t>(r), static_cast<int8_t>(k)};
            seen[k][r] = true;
            while (top > 0) {
                const Cell c = stack[--top];
                ++size;
                const int cr = c.row;
                const int ck = c.col;
                if (cr + 1 < rowCount && !seen[ck][cr + 1] && cells[ck][cr + 1] == colour) {
                    seen[ck][cr + 1] = true;
                    stack[top++] = Cell{static_cast<int8_t>(cr + 1), c.col};
                }
                if (cr > 0 && !seen[ck][cr - 1] && cells[ck][cr - 1] == colour) {
                    seen[ck][cr - 1] = true;
                    stack[top++] = Cell{static_cast<int8_t>(cr - 1), c.col};
                }
                if (ck > 0 && !seen[ck - 1][cr] && cells[ck - 1][cr] == colour) {
                    seen[ck - 1][cr] = true;
                    stack[top++] = Cell{c.row, static_cast<int8_t>(ck - 1)};
                }
                if (ck + 1 < colCount && !seen[ck + 1][cr] && cells[ck + 1][cr] == colour) {
                    seen[ck + 1][cr] = true;
                    stack[top++] = Cell{c.row, static_cast<int8_t>(ck + 1)};
                }
            }
            // Single blocks are filled and marked like the rest, but are no move.
            if (size >= MIN_GROUP) {
                out.push_back(Move{Cell{static_cast<int8_t>(r), static_cast<int8_t>(k)}, size});
            }
        }
    }
}

bool RulesBoard::operator==(const RulesBoard& other) const {
    if (rowCount != other.rowCount || colCount != other.colCount) {
        return false;
    }
    // Only cells inside the board's sides are compared. The block count needs no test, as set and
    // pop keep it in step with the cells.
    for (int k = 0; k < colCount; ++k) {
        for (int r = 0; r < rowCount; ++r) {
            if (cells[k][r] != other.cells[k][r]) {
                return false;
            }
        }
    }
    return true;
}
