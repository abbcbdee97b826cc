/*
 * Builds the grid in passes that need this order: cells, then the links between them, then the
 * blocks dealt into them. A tap sets a group popping, but a popping block keeps its cell until its
 * own action ends, so the cells' block pointers say what still occupies the board. From those
 * pointers a rules board of colours is built on demand to answer questions about groups. The
 * per-frame update only re-links blocks to cells on their left once the board has settled; the
 * blocks' actions do the walking.
 */
#include "game/Board.h"

#include <algorithm>

#include "data/Util.h"
#include "game/DailyRound.h"
#include "game/INIT_OBJ_DATA.h"
#include "game/LinkSearch.h"
#include "game/ObjControl.h"
#include "game/PopBubble.h"
#include "game/ScoreEvent.h"
#include "game/ScoreSensor.h"
#include "game/SensorControl.h"
#include "game/Slot.h"
#include "scene/Scene.h"
#include "widgets/Led.h"

// The product of the two must stay within the 100 entries of slotData, since initSlots reads one
// entry per position.
int Board::maxRow = 10;
int Board::maxCol = 9;
// Every cell of the 10 x 9 grid, one line per row from the bottom; the ten entries past it make none.
// clang-format off
int Board::slotData[100] = {
    1, 1, 1, 1, 1, 1, 1, 1, 1,
    1, 1, 1, 1, 1, 1, 1, 1, 1,
    1, 1, 1, 1, 1, 1, 1, 1, 1,
    1, 1, 1, 1, 1, 1, 1, 1, 1,
    1, 1, 1, 1, 1, 1, 1, 1, 1,
    1, 1, 1, 1, 1, 1, 1, 1, 1,
    1, 1, 1, 1, 1, 1, 1, 1, 1,
    1, 1, 1, 1, 1, 1, 1, 1, 1,
    1, 1, 1, 1, 1, 1, 1, 1, 1,
    1, 1, 1, 1, 1, 1, 1, 1, 1,
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
};
// clang-format on

namespace {

// Taken from the rules, so that a tap pops here exactly when the group is large enough there.
constexpr size_t kMinGroup = RulesBoard::MIN_GROUP;

// The tall design has more room below the board.
constexpr float kOriginYShort = 160.0f;
constexpr float kOriginYTall = 250.0f;

// Rows and columns beyond the table would make neighbour look-ups run off it.
int clampToGrid(const int count) {
    return std::clamp(count, 0, Board::GRID_LIMIT - 1);
}

}  // namespace

Board::Board() {
    originX = 50.0f;
    originY = Scene::getScreenType() == 2 ? kOriginYTall : kOriginYShort;
}

void Board::init() {
    cellW = 60;
    cellH = 60;
    initSlots(maxRow, maxCol, slotData);
    initSlotsNear(maxRow, maxCol);
    if (daily != nullptr) {
        // The deal has to run inside the callback: draws made after dealWith returns come from the
        // launch's own sequence again.
        daily->dealWith([this] { initChips(maxRow, maxCol); });
    } else {
        initChips(maxRow, maxCol);
    }
}

void Board::updata(int) {
    pushLeft();
}

// Row 0 is the lowest in y. With 60-unit cells and the short origin, row 0, column 0 is centred on
// (80, 190) and row 9, column 8 on (560, 730).
Vec2 Board::gridToView(const int row, const int col) const {
    return Vec2(static_cast<float>(col * cellW) + static_cast<float>(cellW) * 0.5f + originX,
                static_cast<float>(row * cellH) + static_cast<float>(cellH) * 0.5f + originY);
}

Slot* Board::getSlot(const int row, const int col) const {
    if (row < 0 || col < 0 || row >= GRID_LIMIT || col >= GRID_LIMIT) {
        return nullptr;
    }
    return grid[row][col];
}

void Board::initSlots(int rows, int cols, const int* const mask) {
    rows = clampToGrid(rows);
    cols = clampToGrid(cols);
    for (int i = 0; i < rows; ++i) {
        for (int j = 0; j < cols; ++j) {
            // The stride is the clamped column count: with nine columns, row 2, column 3 reads
            // entry 21.
            if (mask[i * cols + j] == 0) {
                continue;
            }
            Slot* const slot = new Slot(1);
            ObjControl::buildGameObj(slot);
            const Vec2 centre = gridToView(i, j);
            INIT_OBJ_DATA data;
            // The casts drop the half unit an odd cell size would give (61 * 0.5 = 30.5); block
            // steps aim at whole units.
            data.x = static_cast<int>(centre.x);
            data.y = static_cast<int>(centre.y);
            data.width = cellW;
            data.height = cellH;
            data.row = i;
            data.col = j;
            slot->init(data);
            slot->setBoard(this);
            grid[i][j] = slot;
        }
    }
}

void Board::initSlotsNear(int rows, int cols) {
    rows = clampToGrid(rows);
    cols = clampToGrid(cols);
    struct Offset {
        int dir, dr, dc;
    };
    // Rows grow upwards, so UP adds one to the row.
    constexpr Offset offsets[] = {
        {GameObjBase::UP, 1, 0},       {GameObjBase::DOWN, -1, 0},       {GameObjBase::LEFT, 0, -1},
        {GameObjBase::RIGHT, 0, 1},    {GameObjBase::UP_LEFT, 1, -1},    {GameObjBase::DOWN_LEFT, -1, -1},
        {GameObjBase::UP_RIGHT, 1, 1}, {GameObjBase::DOWN_RIGHT, -1, 1},
    };
    for (int i = 0; i < rows; ++i) {
        for (int j = 0; j < cols; ++j) {
            Slot* const slot = getSlot(i, j);
            if (slot == nullptr) {
                continue;
            }
            for (const Offset& o : offsets) {
                // Off the grid or at a masked position this links null, which checkAllPause takes
                // as nothing to fall into and pushLeftCol as a wall.
                slot->setNearSlot(o.dir, getSlot(i + o.dr, j + o.dc));
            }
        }
    }
}

void Board::initChips(int rows, int cols) {
    rows = clampToGrid(rows);
    cols = clampToGrid(cols);
    // Every position gets its draw, cell or not, so that the mask does not shift the colours.
    const auto draw = [](const int n) { return Util::getRandom(n); };
    RulesBoard::dealEach(draw, rows, cols, [this](const int row, const int col, const int colour) {
        Slot* const slot = getSlot(row, col);
        if (slot == nullptr) {
            return;
        }
        PopBubble* const block = new PopBubble(1);
        ObjControl::buildGameObj(block);
        INIT_OBJ_DATA data;
        data.x = static_cast<int>(slot->x);
        data.y = static_cast<int>(slot->y);
        data.color = colour;
        block->init(data);
        // Block and cell must point at each other: the block's steps follow the parent slot, while
        // every look-up on the board reads the cell's chip.
        block->setParentSlot(slot);
        slot->setChip(block);
    });
}

void Board::touchDown(const float x, const float y) {
    // A tap on a moving board pops what the moment holds, which the rules' settled board may not: the
    // daily round waits for the board to settle rather than record a tap no replay could follow.
    if (daily != nullptr && !standsStill()) {
        return;
    }
    ObjControl::updataTarget(static_cast<int>(x), static_cast<int>(y));
    GameObjBase* const target = ObjControl::getTarget();
    if (target == nullptr) {
        return;
    }
    // The frame's lamp answers every block that is hit, a single one too.
    if (auto* const lamp = static_cast<Led*>(Scene::getLayer(Led::TYPE))) {
        lamp->on();
    }
    const std::vector<GameObjBase*> group = LinkSearch::search(target);
    if (group.size() < kMinGroup) {
        return;
    }
    int row = 0;
    int col = 0;
    // Only the tapped cell is kept, not the group, because the group follows from the cell. The
    // look-up runs before the pop, while the block is still held by its cell.
    if (daily != nullptr && cellOf(target, row, col)) {
        daily->record(row, col);
    }
    // The tapped block comes first and earns the least.
    for (size_t i = 0; i < group.size(); ++i) {
        GameObjBase* const block = group[i];
        block->changeAction(PopBubble::DEAD);
        SensorControl::activeSencor(new ScoreSensor(static_cast<int>(block->x), static_cast<int>(block->y),
                                                    ScoreEvent::getRwardScore(static_cast<int>(i) + 1)));
    }
}

std::vector<GameObjBase*> Board::getAnableTouchList() const {
    const RulesBoard board = inPlay();
    Cell first;
    // `first` is read only when firstMove has found a group and filled it in.
    return board.firstMove(first) ? blocksOf(board.group(first)) : std::vector<GameObjBase*>{};
}

RulesBoard Board::inPlay() const {
    RulesBoard board(maxRow, maxCol);
    for (int row = 0; row < board.rows(); ++row) {
        for (int col = 0; col < board.cols(); ++col) {
            const Slot* const slot = getSlot(row, col);
            GameObjBase* const block = slot != nullptr ? slot->getChip() : nullptr;
            if (block != nullptr && block->getActionType() != PopBubble::DEAD) {
                board.set(row, col, block->getColor());
            }
        }
    }
    return board;
}

std::vector<GameObjBase*> Board::groupAt(const int row, const int col) const {
    // Tested before the narrowing to int8_t, which would turn row 256 into row 0 and answer for
    // the wrong cell.
    if (row < 0 || col < 0 || row >= RulesBoard::MAX_SIDE || col >= RulesBoard::MAX_SIDE) {
        return {};
    }
    return blocksOf(inPlay().group(Cell{static_cast<int8_t>(row), static_cast<int8_t>(col)}));
}

std::vector<GameObjBase*> Board::blocksOf(const std::vector<Cell>& cells) const {
    std::vector<GameObjBase*> blocks;
    blocks.reserve(cells.size());
    for (const Cell c : cells) {
        // Nothing is tested for null here: the cells must come from an inPlay() board taken in the
        // same call, where each grouped cell holds a block.
        blocks.push_back(getSlot(c.row, c.col)->getChip());
    }
    return blocks;
}

bool Board::standsStill() const {
    if (!checkAllPause()) {
        return false;
    }
    bool emptySeen = false;
    for (int col = 0; col < maxCol; ++col) {
        const bool empty = checkNullCol(col);
        // A filled column after an empty one is a gap still to close: with column 4 empty and 5
        // filled the answer is false, with 4 to 8 all empty it can be true.
        if (!empty && emptySeen) {
            return false;
        }
        emptySeen = emptySeen || empty;
        for (int row = 0; row < maxRow; ++row) {
            const Slot* const slot = getSlot(row, col);
            const GameObjBase* const block = slot != nullptr ? slot->getChip() : nullptr;
            // checkAllPause does not look at actions, and a popping block still sits in its cell,
            // so it needs this test of its own.
            if (block != nullptr && block->getActionType() == PopBubble::DEAD) {
                return false;
            }
        }
    }
    return true;
}

// `row` and `col` stay untouched on false. `block` must not be null, or the first empty cell would
// match.
bool Board::cellOf(const GameObjBase* const block, int& row, int& col) const {
    for (int r = 0; r < maxRow; ++r) {
        for (int c = 0; c < maxCol; ++c) {
            const Slot* const slot = getSlot(r, c);
            if (slot != nullptr && slot->getChip() == block) {
                row = r;
                col = c;
                return true;
            }
        }
    }
    return false;
}

bool Board::checkAllPause() const {
    for (int i = 0; i < maxRow; ++i) {
        for (int j = 0; j < maxCol; ++j) {
            const Slot* const slot = getSlot(i, j);
            if (slot == nullptr || slot->getChip() == nullptr) {
                continue;
            }
            const GameObjBase* const below = slot->getNearSlot(GameObjBase::DOWN);
            if (below == nullptr) {
                continue;
            }
            // One look down per block is enough: in an unbroken column, the lowest block above a
            // gap of any height has an empty cell right below it.
            if (below->getChip() == nullptr) {
                return false;
            }
            const GameObjBase* const block = slot->getChip();
            // Exact comparison works because a block's last step lands on the cell's whole-unit
            // position.
            if (block->x != slot->x || block->y != slot->y) {
                return false;
            }
        }
    }
    return true;
}

// A column without cells counts as empty too; one with a popping block does not until that block
// leaves its cell.
bool Board::checkNullCol(const int col) const {
    for (int i = 0; i < maxRow; ++i) {
        const Slot* const slot = getSlot(i, col);
        if (slot != nullptr && slot->getChip() != nullptr) {
            return false;
        }
    }
    return true;
}

void Board::pushLeft() {
    if (!checkAllPause()) {
        return;
    }
    // With columns 2 and 3 empty, the first call moves column 4 into 3 and 5 into 4; column 2 is
    // filled by a later call. Empty columns at the right end are found as well, but hold nothing
    // to move.
    for (int i = 0; i < maxCol; ++i) {
        if (checkNullCol(i)) {
            pushLeftAllCol(i);
            return;
        }
    }
}

// Left to right, so that each column has been vacated before its right neighbour moves in; the
// other way round would overwrite chips. `col` itself must be empty for the same reason.
void Board::pushLeftAllCol(const int col) {
    for (int c = col; c < maxCol; ++c) {
        pushLeftCol(c);
    }
}

void Board::pushLeftCol(const int col) {
    for (int i = 0; i < maxRow; ++i) {
        Slot* const slot = getSlot(i, col);
        if (slot == nullptr || slot->getChip() == nullptr) {
            continue;
        }
        GameObjBase* const left = slot->getNearSlot(GameObjBase::LEFT);
        if (left == nullptr) {
            continue;
        }
        GameObjBase* const block = slot->getChip();
        // Only the links change here. The block keeps its x and y, and its action then steps it
        // towards the new parent slot.
        slot->setChip(nullptr);
        left->setChip(block);
        block->setParentSlot(left);
    }
}
