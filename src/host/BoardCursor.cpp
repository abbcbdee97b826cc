/*
 * Keeps one cell on the board in play and turns a key into a step of that cell or into the point
 * to tap. press() moves the cell and place() then brings it within the filled columns and heights.
 * The cell outlives the key press while blocks fall and columns close, so centre() settles it
 * again before giving a point.
 */
#include "host/BoardCursor.h"

#include <algorithm>
#include <cmath>

#include "app/GameView.h"
#include "game/Board.h"
#include "game/Slot.h"
#include "graphics/Vec2.h"
#include "host/KeyControl.h"

namespace {

bool holdsBlock(const Board& board, const int row, const int col) {
    const Slot* const slot = board.getSlot(row, col);
    return slot != nullptr && slot->getChip() != nullptr;
}

}  // namespace

bool BoardCursor::handles(const HostKey key) {
    const bool cursorKey = key == HostKey::Up || key == HostKey::Down || key == HostKey::Left ||
                           key == HostKey::Right || key == HostKey::Enter || key == HostKey::Space;
    return cursorKey && GameView::playingBoard() != nullptr;
}

std::optional<std::pair<float, float>> BoardCursor::press(const HostKey key) {
    const Board* const board = GameView::playingBoard();
    if (board == nullptr) {
        return std::nullopt;
    }
    if (!shown_) {
        shown_ = true;
        if (pointer_) {
            const float cellW = static_cast<float>(board->cellW);
            const float cellH = static_cast<float>(board->cellH);
            // Floor, not a bare cast: a pointer a little left of the board gives -0.2, which a
            // cast would turn into column 0, while floor gives -1 and the range check refuses it.
            const int col = static_cast<int>(std::floor((pointer_->first - board->originX) / cellW));
            const int row = static_cast<int>(std::floor((pointer_->second - board->originY) / cellH));
            if (row >= 0 && row < Board::maxRow && col >= 0 && col < Board::maxCol) {
                cell_ = Cell{static_cast<int8_t>(row), static_cast<int8_t>(col)};
            }
        }
        place(*board);
        return std::nullopt;
    }
    int row = cell_.row;
    int col = cell_.col;
    switch (key) {
        case HostKey::Up:
            // Rows count upwards from the board's bottom edge, so Up adds.
            ++row;
            break;
        case HostKey::Down:
            --row;
            break;
        case HostKey::Left:
            --col;
            break;
        case HostKey::Right:
            ++col;
            break;
        default:
            // Space and Enter, as handles() admits no other key here. The cell is settled first,
            // since the board may have changed since the last key; with no block under it there is
            // no tap.
            place(*board);
            if (!holdsBlock(*board, cell_.row, cell_.col)) {
                return std::nullopt;
            }
            return centre(*board);
    }
    cell_ = Cell{static_cast<int8_t>(std::clamp(row, 0, Board::maxRow - 1)),
                 static_cast<int8_t>(std::clamp(col, 0, Board::maxCol - 1))};
    place(*board);
    return std::nullopt;
}

Cell BoardCursor::place(const Board& board) {
    // With columns 0 to 6 in use, a cell in column 8 moves to 6. An empty board leaves both limits
    // at 0, so the cell ends at row 0, column 0.
    int lastCol = 0;
    for (int col = 0; col < Board::maxCol; ++col) {
        if (!board.checkNullCol(col)) {
            lastCol = col;
        }
    }
    const int col = std::clamp(static_cast<int>(cell_.col), 0, lastCol);
    int topRow = 0;
    for (int row = 0; row < Board::maxRow; ++row) {
        if (holdsBlock(board, row, col)) {
            topRow = row;
        }
    }
    const int row = std::clamp(static_cast<int>(cell_.row), 0, topRow);
    cell_ = Cell{static_cast<int8_t>(row), static_cast<int8_t>(col)};
    return cell_;
}

std::pair<float, float> BoardCursor::centre(const Board& board) {
    const Cell cell = place(board);
    const Vec2 point = board.gridToView(cell.row, cell.col);
    return std::make_pair(point.x, point.y);
}
