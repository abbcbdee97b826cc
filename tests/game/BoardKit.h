// Shared by the board and block tests: boards laid from pictures of rows, taps on cells, frames stepped in
// the round's order with a look between the registry's update and the board's, and a plain model of what
// a pop must leave behind (the oracle the whole-board test compares with).
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "GameKit.h"
#include "game/Board.h"
#include "game/EventControl.h"
#include "game/GameObjBase.h"
#include "game/INIT_OBJ_DATA.h"
#include "game/ObjControl.h"
#include "game/PopBubble.h"
#include "game/Slot.h"
#include "graphics/Vec2.h"
#include "scene/Scene.h"

namespace boardkit {

constexpr int kRows = 10;
constexpr int kCols = 9;

struct Cell {
    int row = -1;
    int col = -1;
    bool operator==(const Cell& o) const { return row == o.row && col == o.col; }
    bool operator<(const Cell& o) const { return row != o.row ? row < o.row : col < o.col; }
};

inline std::ostream& operator<<(std::ostream& out, const Cell& c) {
    return out << "(" << c.row << "," << c.col << ")";
}

// A picture of the board: the first line is the top row; '1'-'8' a block of that colour, '.' an empty cell.
using Picture = std::vector<std::string>;

// Two colours in a checkerboard: a full board where no block has a neighbour of its colour.
inline Picture checkerboard() {
    Picture p(kRows, std::string(kCols, '3'));
    for (int row = 0; row < kRows; ++row) {
        for (int col = 0; col < kCols; ++col) {
            p[kRows - 1 - row][col] = (row + col) % 2 == 0 ? '3' : '5';
        }
    }
    return p;
}

inline Picture mark(Picture p, const std::vector<Cell>& cells, const char what) {
    for (const Cell& c : cells) {
        p[kRows - 1 - c.row][c.col] = what;
    }
    return p;
}

inline std::string show(const Picture& p) {
    std::string text;
    for (const std::string& line : p) {
        text += line + "\n";
    }
    return text;
}

// The blocks by cell, as a plain table: the model of the board that the oracle works on.
using Layout = std::array<std::array<GameObjBase*, kCols>, kRows>;

// The blocks of `start`'s colour joined to it edge to edge, found with a flood fill of the plain table.
inline std::vector<Cell> floodGroup(const Layout& layout, const Cell start) {
    std::vector<Cell> group;
    GameObjBase* const first = layout[start.row][start.col];
    if (first == nullptr) {
        return group;
    }
    std::array<std::array<bool, kCols>, kRows> seen{};
    std::vector<Cell> todo{start};
    seen[start.row][start.col] = true;
    while (!todo.empty()) {
        const Cell c = todo.back();
        todo.pop_back();
        group.push_back(c);
        for (const Cell n : {Cell{c.row + 1, c.col}, Cell{c.row - 1, c.col}, Cell{c.row, c.col - 1},
                             Cell{c.row, c.col + 1}}) {
            if (n.row < 0 || n.row >= kRows || n.col < 0 || n.col >= kCols || seen[n.row][n.col]) {
                continue;
            }
            GameObjBase* const other = layout[n.row][n.col];
            if (other != nullptr && other->getColor() == first->getColor()) {
                seen[n.row][n.col] = true;
                todo.push_back(n);
            }
        }
    }
    return group;
}

inline bool hasPair(const Layout& layout) {
    for (int row = 0; row < kRows; ++row) {
        for (int col = 0; col < kCols; ++col) {
            GameObjBase* const b = layout[row][col];
            if (b == nullptr) {
                continue;
            }
            GameObjBase* const up = row + 1 < kRows ? layout[row + 1][col] : nullptr;
            GameObjBase* const right = col + 1 < kCols ? layout[row][col + 1] : nullptr;
            if ((up != nullptr && up->getColor() == b->getColor()) ||
                (right != nullptr && right->getColor() == b->getColor())) {
                return true;
            }
        }
    }
    return false;
}

// What the board must look like once a popped group has gone: every column drops its blocks to the
// bottom in their order, then the empty columns close up from the left, the others keeping their order.
inline Layout afterPop(Layout layout, const std::vector<Cell>& group) {
    for (const Cell& c : group) {
        layout[c.row][c.col] = nullptr;
    }
    Layout result{};
    int outCol = 0;
    for (int col = 0; col < kCols; ++col) {
        int outRow = 0;
        for (int row = 0; row < kRows; ++row) {
            if (layout[row][col] != nullptr) {
                result[outRow++][outCol] = layout[row][col];
            }
        }
        if (outRow > 0) {
            ++outCol;
        }
    }
    return result;
}

class BoardGame : public gamekit::GameTest {
protected:
    // A round whose dealt blocks are replaced by the picture's.
    Board* startPicture(const Picture& picture) {
        startRound();
        layBlocks(picture);
        return board_;
    }

    // Takes every block out of its cell and out of the registry, then deals the picture's blocks in their
    // place, registered after the cells as the board's own are.
    void layBlocks(const Picture& picture) {
        EXPECT_EQ(picture.size(), static_cast<size_t>(kRows));
        for (int row = 0; row < kRows; ++row) {
            for (int col = 0; col < kCols; ++col) {
                Slot* const cell = board_->getSlot(row, col);
                if (GameObjBase* const block = cell->getChip()) {
                    block->updataParentSlot(nullptr);
                    block->dead = true;
                }
            }
        }
        ObjControl::removeList();
        for (int row = 0; row < kRows; ++row) {
            for (int col = 0; col < kCols; ++col) {
                const char what = picture[kRows - 1 - row][col];
                if (what == '.') {
                    continue;
                }
                Slot* const cell = board_->getSlot(row, col);
                GameObjBase* const block = ObjControl::buildGameObj(new PopBubble(1));
                INIT_OBJ_DATA data;
                data.x = static_cast<int>(cell->x);
                data.y = static_cast<int>(cell->y);
                data.color = what - '0';
                block->init(data);
                block->updataParentSlot(cell);
            }
        }
    }

    GameObjBase* blockAt(const int row, const int col) const {
        const Slot* const cell = board_->getSlot(row, col);
        return cell != nullptr ? cell->getChip() : nullptr;
    }
    GameObjBase* blockAt(const Cell c) const { return blockAt(c.row, c.col); }

    Cell cellOf(const GameObjBase* const block) const {
        for (int row = 0; row < kRows; ++row) {
            for (int col = 0; col < kCols; ++col) {
                if (board_->getSlot(row, col) == block->getParentSlot()) {
                    return {row, col};
                }
            }
        }
        return {};
    }

    Layout layout() const {
        Layout l{};
        for (int row = 0; row < kRows; ++row) {
            for (int col = 0; col < kCols; ++col) {
                l[row][col] = blockAt(row, col);
            }
        }
        return l;
    }

    Picture picture() const {
        Picture p(kRows, std::string(kCols, '.'));
        for (int row = 0; row < kRows; ++row) {
            for (int col = 0; col < kCols; ++col) {
                if (const GameObjBase* const b = blockAt(row, col)) {
                    p[kRows - 1 - row][col] = static_cast<char>('0' + b->color);
                }
            }
        }
        return p;
    }

    // The blocks still in play: a popped block is dead, out of its cell, until the registry's next step.
    static std::vector<GameObjBase*> blocks() {
        std::vector<GameObjBase*> live;
        for (GameObjBase* const b : objectsOfType(PopBubble::TYPE)) {
            if (!b->dead) {
                live.push_back(b);
            }
        }
        return live;
    }

    // A tap at the centre of a cell. The sprites are drawn first: a sprite is hit where it was last drawn,
    // and the stepping below does not draw.
    void tapCell(const int row, const int col) {
        Scene::draw();
        const Vec2 at = board_->gridToView(row, col);
        tap(at.x, at.y);
    }

    // One frame as the round runs it, without drawing: the registry and the events, then the board.
    // `beforeBoard` looks at the board between the two, just before the board's settled test.
    void step(const std::function<void()>& beforeBoard = {}) {
        round_->updata(0);
        if (beforeBoard) {
            beforeBoard();
        }
        round_->updataChild();
        backend().clock().advanceFrame();
    }

    // Every block stands exactly in its cell, none is above an empty cell, and no empty column is left
    // of one that holds blocks.
    bool standsStill() const {
        if (!board_->checkAllPause()) {
            return false;
        }
        for (GameObjBase* const b : blocks()) {
            const GameObjBase* const cell = b->getParentSlot();
            if (!b->isStop() || cell == nullptr || b->x != cell->x || b->y != cell->y) {
                return false;
            }
        }
        bool emptySeen = false;
        for (int col = 0; col < kCols; ++col) {
            const bool empty = board_->checkNullCol(col);
            if (!empty && emptySeen) {
                return false;
            }
            emptySeen = emptySeen || empty;
        }
        return true;
    }

    // Steps until the board stands still; the number of frames it took, or -1 when it did not within `cap`.
    int settle(const int cap) {
        for (int frames = 0; frames <= cap; ++frames) {
            if (standsStill()) {
                return frames;
            }
            step();
        }
        return -1;
    }

    // Where every block in play is.
    std::vector<std::pair<GameObjBase*, Cell>> cells() const {
        std::vector<std::pair<GameObjBase*, Cell>> all;
        for (GameObjBase* const b : blocks()) {
            all.emplace_back(b, cellOf(b));
        }
        return all;
    }

    int count(const std::string& sound) const {
        int n = 0;
        for (const std::string& s : soundsPlayed()) {
            n += s == sound ? 1 : 0;
        }
        return n;
    }
};

}  // namespace boardkit
