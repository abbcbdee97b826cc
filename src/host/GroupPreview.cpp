/*
 * Works out which blocks a tap at a point would pop and what they score, then paints that over the
 * scene. at() yields the cells and the value, outline() and labelBox() turn them into rectangles
 * without drawing, and draw() fills those. drawAids() ties this to the keyboard's cursor and the
 * mouse, choosing the point to ask about. Positions are in design units with y growing upwards,
 * and the cells' order matters: labelBox() takes the first one as the tapped cell.
 */
#include "host/GroupPreview.h"

#include <algorithm>
#include <cstdlib>

#include "app/GameView.h"
#include "data/Util.h"
#include "game/Board.h"
#include "game/GameObjBase.h"
#include "game/LinkSearch.h"
#include "game/ObjControl.h"
#include "game/PopBubble.h"
#include "game/ScoreEvent.h"
#include "game/Slot.h"
#include "graphics/FontGL.h"
#include "graphics/GraphicsGL.h"
#include "graphics/TextureChar.h"
#include "graphics/WString.h"
#include "host/BoardCursor.h"
#include "scene/Scene.h"

namespace {

// A smaller group gives an empty preview, which draw() skips.
constexpr int kMinGroup = 2;
// The outline sits in the gap between blocks: a dark bar with a light one inside it, which reads on every
// block colour and on the board's backdrop alike.
constexpr int kOuterBar = 10;
// Both bars are centred on the same edge, so 10 against 6 leaves 2 units of dark on either side of
// the light one.
constexpr int kInnerBar = 6;
// Room round the value's text inside its label, and between the label and the group.
constexpr int kLabelPad = 6;
constexpr int kLabelGap = 4;
// The label keeps this far from the design's edges.
constexpr int kEdgeMargin = 4;

// Cells beyond the board are simply not found, so outline() can ask about any neighbour without a
// bounds test.
bool contains(const std::vector<Cell>& cells, const int row, const int col) {
    return std::any_of(cells.begin(), cells.end(),
                       [row, col](const Cell c) { return c.row == row && c.col == col; });
}

// The cell that holds `block`, searched on the board's table; false when it is in none.
bool cellOf(const Board& board, const GameObjBase* const block, Cell& out) {
    // Matches by address, not by kind of block. `block` must not be null, or the first slot
    // without a chip would match.
    for (int row = 0; row < Board::maxRow; ++row) {
        for (int col = 0; col < Board::maxCol; ++col) {
            const Slot* const slot = board.getSlot(row, col);
            if (slot != nullptr && slot->getChip() == block) {
                out.row = static_cast<int8_t>(row);
                out.col = static_cast<int8_t>(col);
                return true;
            }
        }
    }
    return false;
}

// The text's width and height in the current font.
void measure(const std::string& text, int& width, int& height) {
    // Zeroed before the font is looked up, so that having no font gives a size of 0 by 0.
    width = 0;
    height = 0;
    FontGL* const font = GraphicsGL::getFont();
    if (font == nullptr) {
        return;
    }
    // The text is taken as a single line: widths add up and the tallest glyph sets the height.
    const WString codes(text);
    for (int i = 0; i < codes.size(); ++i) {
        const TextureChar* const glyph = font->getTextureChar(codes.charAt(i));
        width += glyph->getCharW();
        height = std::max(height, glyph->getCharH());
    }
}

void fill(const GroupPreview::Rect& r) {
    GraphicsGL::fillRect(r.x, r.y, r.w, r.h);
}

// Leaves the renderer's current colour as the scene left it.
class KeepColour {
public:
    // Made before the first setColor(), it restores the colour on each way out of the scope,
    // including draw()'s early return when there is no font. The 16 floats are copied straight
    // back into the renderer's array, so colour_ must keep the same length as the copy.
    KeepColour() { std::copy(GraphicsGL::colorPoint, GraphicsGL::colorPoint + 16, colour_); }
    ~KeepColour() { std::copy(colour_, colour_ + 16, GraphicsGL::colorPoint); }
    KeepColour(const KeepColour&) = delete;
    KeepColour& operator=(const KeepColour&) = delete;

private:
    float colour_[16] = {};
};

}  // namespace

bool GroupPreview::still(const Board& board) {
    return board.standsStill();
}

TapPreview GroupPreview::at(const float x, const float y) {
    TapPreview preview;
    const Board* const board = GameView::playingBoard();
    // On a moving board the cells found now could be wrong by the time a finger lands, so nothing
    // is shown.
    if (board == nullptr || !still(*board)) {
        return preview;
    }
    // The tap's own steps, without their effects: the block its hit test would choose, then its walk.
    GameObjBase* const target =
        ObjControl::getGameObj(ObjControl::findTargetID(static_cast<int>(x), static_cast<int>(y)));
    if (target == nullptr) {
        return preview;
    }
    const std::vector<GameObjBase*> group = LinkSearch::search(target);
    if (group.size() < kMinGroup) {
        return preview;
    }
    for (size_t i = 0; i < group.size(); ++i) {
        Cell cell;
        // A block that sits in no slot cancels the whole preview, since a partial group would show
        // a wrong outline and value.
        if (!cellOf(*board, group[i], cell)) {
            return TapPreview{};
        }
        preview.cells.push_back(cell);
        // Each block scores by its place in the group, counted from 1: three blocks give the sum
        // of getRwardScore(1), (2) and (3).
        preview.value += ScoreEvent::getRwardScore(static_cast<int>(i) + 1);
    }
    return preview;
}

std::vector<GroupPreview::Rect> GroupPreview::outline(const Board& board, const std::vector<Cell>& cells,
                                                      const int thickness) {
    // An edge gets a bar only where the neighbour is outside the group, so inner edges stay bare.
    // With a cell 40 wide at x = 100 and thickness 10, the top bar starts at 95 and is 50 long,
    // ending at 145; the extra half at each end fills the corner.
    std::vector<Rect> bars;
    const int half = thickness / 2;
    for (const Cell c : cells) {
        const int left = static_cast<int>(board.originX) + c.col * board.cellW;
        const int bottom = static_cast<int>(board.originY) + c.row * board.cellH;
        if (!contains(cells, c.row + 1, c.col)) {
            bars.push_back({left - half, bottom + board.cellH - half, board.cellW + thickness, thickness});
        }
        if (!contains(cells, c.row - 1, c.col)) {
            bars.push_back({left - half, bottom - half, board.cellW + thickness, thickness});
        }
        if (!contains(cells, c.row, c.col - 1)) {
            bars.push_back({left - half, bottom - half, thickness, board.cellH + thickness});
        }
        if (!contains(cells, c.row, c.col + 1)) {
            bars.push_back({left + board.cellW - half, bottom - half, thickness, board.cellH + thickness});
        }
    }
    return bars;
}

GroupPreview::Rect GroupPreview::labelBox(const Board& board, const std::vector<Cell>& cells, const int width,
                                          const int height) {
    Rect box{0, 0, width + 2 * kLabelPad, height + 2 * kLabelPad};
    if (cells.empty()) {
        return box;
    }
    // The highest cell, and of those the nearest to the tapped one, so the label stays by the finger.
    const Cell tapped = cells.front();
    Cell top = tapped;
    Cell low = tapped;
    // With the tapped cell in column 3 and the highest row holding columns 1 and 4, the distances
    // are 2 and 1, so column 4 wins. Equal distances keep the cell met first.
    for (const Cell c : cells) {
        const bool nearer = std::abs(c.col - tapped.col) < std::abs(top.col - tapped.col);
        if (c.row > top.row || (c.row == top.row && nearer)) {
            top = c;
        }
        const bool nearerLow = std::abs(c.col - tapped.col) < std::abs(low.col - tapped.col);
        if (c.row < low.row || (c.row == low.row && nearerLow)) {
            low = c;
        }
    }
    // The row plus one, because a row's offset gives its bottom edge and the label stands on the
    // top one.
    const int topEdge = static_cast<int>(board.originY) + (top.row + 1) * board.cellH;
    box.y = topEdge + kLabelGap;
    int centreX = static_cast<int>(board.gridToView(top.row, top.col).x);
    // Too near the top of the screen, the label hangs below the lowest cell instead and is centred
    // on that cell's column.
    if (box.y + box.h > Scene::SCREEN_H - kEdgeMargin) {
        box.y = static_cast<int>(board.originY) + low.row * board.cellH - kLabelGap - box.h;
        centreX = static_cast<int>(board.gridToView(low.row, low.col).x);
    }
    box.x = centreX - box.w / 2;
    // The inner max keeps the upper limit from falling under the lower one, which std::clamp does
    // not allow. A label wider than the screen then starts at the margin. Clamping y may push the
    // label over the group when neither side has room.
    box.x = std::clamp(box.x, kEdgeMargin, std::max(kEdgeMargin, Scene::SCREEN_W - kEdgeMargin - box.w));
    box.y = std::clamp(box.y, kEdgeMargin, std::max(kEdgeMargin, Scene::SCREEN_H - kEdgeMargin - box.h));
    return box;
}

GroupPreview::Rect GroupPreview::label(const Board& board, const TapPreview& preview) {
    int width = 0;
    int height = 0;
    measure(valueText(preview.value), width, height);
    return labelBox(board, preview.cells, width, height);
}

std::string GroupPreview::valueText(const int value) {
    // The plus goes on after formatting, so the separators are worked out on the number alone.
    return "+" + Util::formatNum(Util::parseString(value));
}

void GroupPreview::draw(const TapPreview& preview) {
    const Board* const board = GameView::playingBoard();
    if (board == nullptr || preview.cells.empty()) {
        return;
    }
    const KeepColour keep;
    GraphicsGL::setColor(20, 16, 40, 200);
    // All dark bars come before any light one; drawn cell by cell, a neighbour's dark bar would
    // cover the light ends at the corners.
    for (const Rect& bar : outline(*board, preview.cells, kOuterBar)) {
        fill(bar);
    }
    GraphicsGL::setColor(255, 255, 255, 255);
    for (const Rect& bar : outline(*board, preview.cells, kInnerBar)) {
        fill(bar);
    }
    // The outline needs no font, so it is already drawn when the label is given up.
    if (GraphicsGL::getFont() == nullptr) {
        return;
    }
    const Rect box = label(*board, preview);
    GraphicsGL::setColor(255, 255, 255, 255);
    // The label's frame: 2 units more on each side, hence 4 more in width and height. It is filled
    // first, and the dark box then covers its middle.
    fill({box.x - 2, box.y - 2, box.w + 4, box.h + 4});
    GraphicsGL::setColor(20, 16, 40, 230);
    fill(box);
    GraphicsGL::setColor(255, 232, 110, 255);
    GraphicsGL::drawString(valueText(preview.value), box.x + box.w / 2, box.y + box.h / 2,
                           GraphicsGL::CENTER);
}

void GroupPreview::drawCursor(const Cell cell) {
    const Board* const board = GameView::playingBoard();
    if (board == nullptr) {
        return;
    }
    const KeepColour keep;
    // A ring just inside the cell, so that it shows beside the group's outline on the cell's edge.
    const Rect ring{static_cast<int>(board->originX) + cell.col * board->cellW + 6,
                    static_cast<int>(board->originY) + cell.row * board->cellH + 6, board->cellW - 12,
                    board->cellH - 12};
    // Four bars along the inside of the rectangle. A negative inset enlarges it.
    const auto frame = [&ring](const int inset, const int thickness) {
        const Rect r{ring.x + inset, ring.y + inset, ring.w - 2 * inset, ring.h - 2 * inset};
        fill({r.x, r.y, r.w, thickness});
        fill({r.x, r.y + r.h - thickness, r.w, thickness});
        fill({r.x, r.y, thickness, r.h});
        fill({r.x + r.w - thickness, r.y, thickness, r.h});
    };
    GraphicsGL::setColor(20, 16, 40, 220);
    frame(-1, 6);
    GraphicsGL::setColor(255, 200, 40, 255);
    frame(0, 4);
}

void GroupPreview::drawAids(BoardCursor& cursor, const bool preview) {
    const Board* const board = GameView::playingBoard();
    if (board == nullptr) {
        return;
    }
    // A shown cursor takes precedence over the mouse, so there is never more than one preview.
    // centre() settles the cursor before the preview is worked out, so the outline and the ring
    // refer to the same cell.
    if (cursor.shown()) {
        const std::pair<float, float> centre = cursor.centre(*board);
        if (preview) {
            draw(at(centre.first, centre.second));
        }
        drawCursor(cursor.place(*board));
    } else if (preview && cursor.pointer()) {
        draw(at(cursor.pointer()->first, cursor.pointer()->second));
    }
}
