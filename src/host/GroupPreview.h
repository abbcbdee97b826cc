// The host's preview of a tap on the round: the group that a tap at a point would pop and what it would
// score, found with the round's own hit test and group walk, never changing the round; and its picture
// over the scene, an outline round the group's cells with the value beside it in the game's font.
#pragma once

#include <string>
#include <vector>

#include "rules/RulesBoard.h"

class Board;
class BoardCursor;

struct TapPreview {
    // The group in the walk's order, the tapped block first; empty when a tap would pop nothing.
    std::vector<Cell> cells;
    // What the tap would score.
    int value = 0;
};

class GroupPreview {
public:
    // A rectangle in design units, (x, y) its bottom-left corner.
    struct Rect {
        int x = 0;
        int y = 0;
        int w = 0;
        int h = 0;
    };

    // Every block stands in its cell, none is popping and no empty column waits to close: what a tap
    // pops now is what the preview shows, and nothing on the board is about to move under it.
    static bool still(const Board& board);

    // What a tap at the point (design units) would pop: nothing unless a round is in play, its board is
    // still and the tap would pop two or more blocks.
    static TapPreview at(float x, float y);

    // The outline of the cells as bars `thickness` wide, centred on the edges between a cell of the group
    // and one outside it; the bars reach past their ends so that corners close.
    static std::vector<Rect> outline(const Board& board, const std::vector<Cell>& cells, int thickness);
    // Where a label of width x height goes: above the group's highest cell, else below its lowest, and
    // always inside the design.
    static Rect labelBox(const Board& board, const std::vector<Cell>& cells, int width, int height);
    // The label of the preview's value, its text measured in the current font (without the label's frame).
    static Rect label(const Board& board, const TapPreview& preview);
    // "+20" for 20 points, with the game's thousands separators.
    static std::string valueText(int value);

    // Draws the preview over what the frame drew, leaving the renderer's colour as it was.
    static void draw(const TapPreview& preview);
    // The keyboard's cursor: a ring round the cell.
    static void drawCursor(Cell cell);
    // What the host draws over a round in play: the cursor where it shows, and (with `preview`) the
    // preview at the cursor, else at the pointer.
    static void drawAids(BoardCursor& cursor, bool preview);
};
