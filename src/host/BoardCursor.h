// The keyboard's cursor on the round's board: the arrow keys walk it over the cells and Space or Enter taps
// the block under it, as a finger at the cell's centre would. It shows from the first of those keys until
// the mouse moves, and always stands on a block while any is left (clamped as blocks fall and columns
// close). KeyControl hands it the keys while a round is in play; the host draws it.
#pragma once

#include <optional>
#include <utility>

#include "rules/RulesBoard.h"

class Board;
enum class HostKey;

class BoardCursor {
public:
    // Whether the key is the cursor's now: an arrow, Space or Enter while a round is in play on top.
    static bool handles(HostKey key);

    // A hidden cursor first shows (on the cell under the pointer when that is on the board, else where it
    // stood last) and moves nothing; a shown one moves, or gives the point Space and Enter tap.
    std::optional<std::pair<float, float>> press(HostKey key);
    // The mouse has moved (to nowhere: it left the window): the cursor hides, the pointer shows the preview.
    void pointerMoved(const std::optional<std::pair<float, float>>& at) {
        pointer_ = at;
        shown_ = false;
    }
    const std::optional<std::pair<float, float>>& pointer() const { return pointer_; }
    bool shown() const { return shown_; }

    // Where it stands on `board`, brought back onto a block first.
    Cell place(const Board& board);
    // The centre of its cell, where Space and Enter tap.
    std::pair<float, float> centre(const Board& board);

private:
    bool shown_ = false;
    std::optional<std::pair<float, float>> pointer_;
    // The board's middle at first.
    Cell cell_{4, 4};
};
