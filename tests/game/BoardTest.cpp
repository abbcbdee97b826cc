// The board: dealing, the tap and its group, the touchable group, and the closing of empty columns.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "BoardKit.h"
#include "data/SystemTime.h"
#include "data/Util.h"
#include "game/Board.h"
#include "game/LinkSearch.h"
#include "game/ObjControl.h"
#include "game/PopBubble.h"
#include "game/ScoreSensor.h"
#include "game/SensorBase.h"
#include "game/Slot.h"
#include "rules/GameRandom.h"
#include "rules/RulesBoard.h"
#include "scene/Scene.h"
#include "sprite/FSprite.h"
#include "sprite/SpriteList.h"
#include "widgets/Box.h"

namespace {

using boardkit::BoardGame;
using boardkit::Cell;
using boardkit::checkerboard;
using boardkit::mark;
using boardkit::Picture;

// An object of the round that writes down every score sensor offered to it, in the order they come.
class SensorRecorder : public GameObjBase {
public:
    // Plain copies of the sensor's numbers, so a test can compare them after the tap without
    // holding on to the sensor that was passed in by reference.
    struct Seen {
        int x, y, score;
    };
    int getSensor(SensorBase& sensor) override {
        // The type is tested first because the static_cast below is unchecked; sensors of another
        // type are passed over. The answer is 0 either way.
        if (sensor.getType() == ScoreSensor::TYPE) {
            const auto& s = static_cast<ScoreSensor&>(sensor);
            seen.push_back({s.x, s.y, s.score});
        }
        return 0;
    }
    void updata(int) override {}
    void draw() override {}
    int getType() override { return 0; }

    std::vector<Seen> seen;
};

// A seed whose first draw of getRandom(100) after a reset of the draw counter is `wanted`.
unsigned int seedDrawing(const int wanted) {
    // Tries seeds 1 to 99999 in turn. The seed and the draw counter are both set again for each
    // candidate, so the number compared is the first of that seed's sequence and not a later one.
    for (unsigned int seed = 1; seed < 100000; ++seed) {
        Util::seedRandom(seed);
        Util::randomIndex = 0;
        if (Util::getRandom(100) == wanted) {
            return seed;
        }
    }
    // ADD_FAILURE marks the test failed but does not stop it, so the caller goes on with seed 0.
    ADD_FAILURE() << "no seed draws " << wanted;
    return 0;
}

TEST_F(BoardGame, DealsFourDistinctColoursFromThePoolTheFirstDrawPicks) {
    struct Case {
        int draw;
        std::set<int> pool;
    };
    // 49 and 50 lie on the two sides of the edge between the pools, 0 and 99 at the ends of the
    // range: a first draw below 50 gives {1, 2, 4, 6, 8}, one from 50 up gives {1, 2, 3, 5, 7}.
    for (const Case& c : {Case{50, {1, 2, 3, 5, 7}}, Case{49, {1, 2, 4, 6, 8}}, Case{99, {1, 2, 3, 5, 7}},
                          Case{0, {1, 2, 4, 6, 8}}}) {
        SCOPED_TRACE(c.draw);
        const unsigned int seed = seedDrawing(c.draw);
        Scene::reset();
        ObjControl::clear();
        Scene::init(gamekit::kWidth, gamekit::kHeight);
        // The search in seedDrawing has moved the generator on, so seed and counter are set again
        // right before the deal. The deal's first draw is then c.draw.
        Util::seedRandom(seed);
        Util::randomIndex = 0;
        startRound();

        std::set<int> used;
        for (GameObjBase* const b : blocks()) {
            used.insert(b->getColor());
        }
        // The set folds the colours of the blocks into the distinct ones. With four taken from a
        // pool of five just one is left out, so 1 and 2 cannot both be missing, which the last
        // check of the loop asks for.
        EXPECT_EQ(used.size(), 4u);
        for (const int colour : used) {
            EXPECT_EQ(c.pool.count(colour), 1u) << "colour " << colour;
        }
        EXPECT_TRUE(used.count(1) + used.count(2) > 0);
    }
}

TEST_F(BoardGame, MakesNinetyCellsEachHoldingItsBlockAndLinkedToItsNeighbours) {
    startRound();
    const std::vector<GameObjBase*> all = ObjControl::getGameList();
    // Ten rows of nine cells, and a block for each: 90 + 90.
    ASSERT_EQ(all.size(), 180u);
    // Every cell is registered before any block, so cells are updated first in every frame.
    for (size_t i = 0; i < all.size(); ++i) {
        // Places 0 to 89 are cells and 90 to 179 blocks, and the ids run on without a gap from
        // 10000 to 10179. A change in the order of creation shows up here.
        EXPECT_EQ(all[i]->getType(), i < 90 ? Slot::TYPE : PopBubble::TYPE) << i;
        EXPECT_EQ(all[i]->id, 10000 + static_cast<int>(i));
    }
    for (int row = 0; row < boardkit::kRows; ++row) {
        for (int col = 0; col < boardkit::kCols; ++col) {
            Slot* const cell = board_->getSlot(row, col);
            ASSERT_NE(cell, nullptr);
            GameObjBase* const block = cell->getChip();
            ASSERT_NE(block, nullptr);
            EXPECT_EQ(block->getParentSlot(), cell);
            EXPECT_EQ(block->x, cell->x);
            EXPECT_EQ(block->y, cell->y);
            EXPECT_EQ(block->getActionType(), PopBubble::STAND);
        }
    }
    // One step over each side, then far outside. A lookup by row * 9 + col alone would take (0, 9)
    // for (1, 0), so row and column each need their own range check.
    for (const Cell off : {Cell{10, 0}, Cell{0, 9}, Cell{-1, 0}, Cell{0, -1}, Cell{29, 29}, Cell{30, 0}}) {
        EXPECT_EQ(board_->getSlot(off.row, off.col), nullptr) << off;
    }

    // Neighbours by direction 1 up ... 8 down-right; {-1, -1} for none.
    struct Case {
        // Row numbers grow upwards, so up is row + 1. The diagonals are 5 up-left, 6 down-left, 7
        // up-right and 8 down-right; direction d stands at near[d - 1].
        Cell cell;
        Cell near[8];
    };
    const Cell none{};
    // The four corners, where five of the eight neighbours are missing, and one inner cell that
    // has them all.
    const Case cases[] = {
        {{0, 0}, {{1, 0}, none, none, {0, 1}, none, none, {1, 1}, none}},
        {{9, 8}, {none, {8, 8}, {9, 7}, none, none, {8, 7}, none, none}},
        {{0, 8}, {{1, 8}, none, {0, 7}, none, {1, 7}, none, none, none}},
        {{9, 0}, {none, {8, 0}, none, {9, 1}, none, none, none, {8, 1}}},
        {{4, 4}, {{5, 4}, {3, 4}, {4, 3}, {4, 5}, {5, 3}, {3, 3}, {5, 5}, {3, 5}}},
    };
    for (const Case& c : cases) {
        for (int dir = 1; dir <= 8; ++dir) {
            const Cell want = c.near[dir - 1];
            // For a missing neighbour getSlot(-1, -1) gives nullptr, so one comparison covers both
            // a right link and a rightly absent one.
            EXPECT_EQ(board_->getSlot(c.cell.row, c.cell.col)->getNearSlot(dir),
                      board_->getSlot(want.row, want.col))
                << c.cell << " direction " << dir;
        }
    }
}

// A board whose mask leaves holes: its blocks are the rules' deal at the cells that exist (every position
// drawn, hole or not), and a group, walked by the rules through the board that holds the block, stops at
// a hole, also on a second board beside the round's.
TEST_F(BoardGame, ABoardWithHolesHoldsTheRulesDealAndItsOwnGroups) {
    startRound();
    // Three holes are in column 4, with (2, 4) and (3, 4) shut in between them; the other two are
    // on the left edge and in the top right corner.
    const std::vector<Cell> holes{{0, 4}, {1, 4}, {5, 0}, {9, 8}, {4, 4}};
    // The mask is read row by row, 1 for a cell and 0 for a hole: (9, 8) is at 9 * 9 + 8 = 89. The
    // ten entries after that stay 0.
    std::vector<int> mask(100, 0);
    for (int row = 0; row < boardkit::kRows; ++row) {
        for (int col = 0; col < boardkit::kCols; ++col) {
            const bool hole = std::find(holes.begin(), holes.end(), Cell{row, col}) != holes.end();
            mask[static_cast<size_t>(row * boardkit::kCols + col)] = hole ? 0 : 1;
        }
    }
    for (const unsigned int seed : {3u, 77u, 4242u}) {
        SCOPED_TRACE(seed);
        Board holed;
        holed.initSlots(boardkit::kRows, boardkit::kCols, mask.data());
        holed.initSlotsNear(boardkit::kRows, boardkit::kCols);
        // Seeded after the cells are made and just before the blocks are dealt, so that the deal
        // starts at the first draw, as the fresh GameRandom below does with the same seed.
        Util::seedRandom(seed);
        Util::randomIndex = 0;
        holed.initChips(boardkit::kRows, boardkit::kCols);
        GameRandom random(seed);
        const RulesBoard rules = RulesBoard::deal([&random](const int n) { return random.getRandom(n); });
        for (int row = 0; row < boardkit::kRows; ++row) {
            for (int col = 0; col < boardkit::kCols; ++col) {
                const Slot* const cell = holed.getSlot(row, col);
                const bool hole = std::find(holes.begin(), holes.end(), Cell{row, col}) != holes.end();
                ASSERT_EQ(cell == nullptr, hole) << Cell{row, col};
                if (cell != nullptr) {
                    ASSERT_NE(cell->getChip(), nullptr) << Cell{row, col};
                    EXPECT_EQ(cell->getChip()->getColor(), rules.at(row, col)) << Cell{row, col};
                }
            }
        }
        // Compares the next number from both generators. The colours alone could not show a draw
        // left out or added after the last cell that was compared.
        EXPECT_EQ(random.getRandom(1000), Util::getRandom(1000)) << "both deals made as many draws";

        // Row 0 in one colour: the hole at (0, 4) splits it. Column 4 in another above its holes.
        for (int col = 0; col < boardkit::kCols; ++col) {
            // getSlot gives nullptr at a hole, so the holes are skipped while painting.
            if (Slot* const cell = holed.getSlot(0, col)) {
                cell->getChip()->setColor(8);
            }
        }
        for (int row = 1; row < boardkit::kRows; ++row) {
            for (int col = 0; col < boardkit::kCols; ++col) {
                if (Slot* const cell = holed.getSlot(row, col)) {
                    // Outside row 0 and column 4 the colours 1 and 2 alternate, so no two
                    // neighbours there match. The only groups are the two halves of row 0 and the
                    // two runs of column 4, rows 2 to 3 and rows 5 to 9.
                    cell->getChip()->setColor(col == 4 ? 6 : 1 + (row + col) % 2);
                }
            }
        }
        // Turns a group into cells by asking this board, not the round's, and keeps the walk
        // order, so the comparisons below check order as well as membership.
        const auto cellsOf = [&holed](const std::vector<GameObjBase*>& group) {
            std::vector<Cell> cells;
            for (const GameObjBase* const b : group) {
                int row = -1;
                int col = -1;
                EXPECT_TRUE(holed.cellOf(b, row, col));
                cells.push_back({row, col});
            }
            return cells;
        };
        EXPECT_EQ(cellsOf(LinkSearch::search(holed.getSlot(0, 0)->getChip())),
                  (std::vector<Cell>{{0, 0}, {0, 1}, {0, 2}, {0, 3}}));
        // From the right end the walk goes left, so the cells come in falling column order and end
        // at (0, 5), next to the hole.
        EXPECT_EQ(cellsOf(LinkSearch::search(holed.getSlot(0, 8)->getChip())),
                  (std::vector<Cell>{{0, 8}, {0, 7}, {0, 6}, {0, 5}}));
        EXPECT_EQ(cellsOf(LinkSearch::search(holed.getSlot(2, 4)->getChip())),
                  (std::vector<Cell>{{2, 4}, {3, 4}}));
        // Four groups are on the board now. The scan starts in the bottom row from the left, so
        // the left half of row 0 is the one returned.
        EXPECT_EQ(cellsOf(holed.getAnableTouchList()), (std::vector<Cell>{{0, 0}, {0, 1}, {0, 2}, {0, 3}}));
        ObjControl::clear();
    }
}

TEST_F(BoardGame, CellCentresFollowTheScreenDesign) {
    struct Case {
        int w, h;
        float bottom, top;
    };
    // Centres are 60 apart on both screens: (560 - 80) / 8 and (730 - 190) / 9. The taller screen
    // moves the whole grid up by 90 and does not stretch it.
    for (const Case c : {Case{640, 960, 190, 730}, Case{640, 1136, 280, 820}}) {
        Scene::init(c.w, c.h);
        // Made after Scene::init, with the new screen size already set. No cells are needed for
        // gridToView.
        const Board board;
        const Vec2 first = board.gridToView(0, 0);
        const Vec2 last = board.gridToView(9, 8);
        EXPECT_EQ(first.x, 80.0f);
        EXPECT_EQ(first.y, c.bottom) << c.h;
        EXPECT_EQ(last.x, 560.0f);
        EXPECT_EQ(last.y, c.top) << c.h;
    }
}

TEST_F(BoardGame, TapPopsTheGroupInDepthFirstOrderAndScoresEachBlock) {
    struct Case {
        const char* name;
        std::vector<Cell> group;  // the tapped cell first
        std::vector<Cell> order;  // up, down, left, right, depth first
    };
    const Case cases[] = {
        {"pair", {{3, 4}, {4, 4}}, {{3, 4}, {4, 4}}},
        {"L", {{2, 2}, {3, 2}, {3, 3}}, {{2, 2}, {3, 2}, {3, 3}}},
        // A walk by breadth would take (5,4) before (4,4).
        {"cross",
         {{5, 5}, {6, 5}, {4, 5}, {5, 4}, {5, 6}, {4, 4}},
         {{5, 5}, {6, 5}, {4, 5}, {4, 4}, {5, 4}, {5, 6}}},
        {"corner square", {{0, 1}, {1, 1}, {1, 0}, {0, 0}}, {{0, 1}, {1, 1}, {1, 0}, {0, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        clearRound();
        startPicture(mark(checkerboard(), c.group, '1'));
        registerEvents(1, 0);
        // Registered before the tap, because the sensors are offered during the tap itself.
        auto* const recorder = static_cast<SensorRecorder*>(ObjControl::buildGameObj(new SensorRecorder));

        std::vector<GameObjBase*> expected;
        for (const Cell& cell : c.order) {
            expected.push_back(blockAt(cell));
        }
        // Searched before the tap: once the group is popping, a search from one of its blocks
        // finds nothing.
        EXPECT_EQ(LinkSearch::search(blockAt(c.group.front())), expected);

        tapCell(c.group.front().row, c.group.front().col);
        ASSERT_EQ(recorder->seen.size(), c.order.size());
        int total = 0;
        for (size_t i = 0; i < c.order.size(); ++i) {
            const Vec2 at = board_->gridToView(c.order[i].row, c.order[i].col);
            EXPECT_EQ(recorder->seen[i].x, static_cast<int>(at.x)) << i;
            EXPECT_EQ(recorder->seen[i].y, static_cast<int>(at.y)) << i;
            // The block at place i is worth 10 * i + 5, so three blocks give 5 + 15 + 25 = 45,
            // which is 5 * 3 * 3. The six of the cross give 180.
            EXPECT_EQ(recorder->seen[i].score, 10 * static_cast<int>(i) + 5) << i;
            total += recorder->seen[i].score;
        }
        const int n = static_cast<int>(c.order.size());
        EXPECT_EQ(total, 5 * n * n);
        EXPECT_EQ(scoreEvent()->getScore(), 5 * n * n);
        for (GameObjBase* const b : blocks()) {
            const bool inGroup = std::find(expected.begin(), expected.end(), b) != expected.end();
            // Looked at with no frame played since the tap: the whole group has changed state at
            // once, and no block outside it has.
            EXPECT_EQ(b->getActionType(), inGroup ? PopBubble::DEAD : PopBubble::STAND) << cellOf(b);
        }
    }
}

TEST_F(BoardGame, TapOnASingleOrBesideTheBoardChangesNothing) {
    startPicture(checkerboard());
    registerEvents(1, 0);
    const Vec2 single = board_->gridToView(4, 4);
    struct Case {
        const char* name;
        float x, y;
    };
    // On a 640 by 960 screen the outer centres are at x 80, y 190 and y 730, and half a cell is
    // 30. The board therefore ends at 50, 160 and 760, and the three points beside it lie just 5
    // outside.
    for (const Case c : {Case{"single", single.x, single.y}, Case{"left of the board", 45, 400},
                         Case{"below the board", 320, 155}, Case{"above the board", 320, 765},
                         Case{"far corner", 635, 955}}) {
        SCOPED_TRACE(c.name);
        Scene::draw();
        tap(c.x, c.y);
        for (int i = 0; i < 3; ++i) {
            step();
        }
        EXPECT_EQ(blocks().size(), 90u);
        EXPECT_TRUE(objectsOfType(11).empty());
        EXPECT_EQ(scoreEvent()->getScore(), 0);
        EXPECT_TRUE(soundsPlayed().empty());
        EXPECT_EQ(picture(), checkerboard());
        for (GameObjBase* const b : blocks()) {
            EXPECT_EQ(b->getActionType(), PopBubble::STAND);
        }
    }
}

// A group scores once. Its blocks keep their cells while they pop, but a second tap before the pop ends,
// on the tapped block or another of the group, finds no group there and changes nothing.
TEST_F(BoardGame, TapsOnAGroupThatIsPoppingChangeNothing) {
    const std::vector<Cell> group{{2, 2}, {3, 2}, {3, 3}};
    for (const Cell again : {Cell{2, 2}, Cell{3, 3}}) {
        SCOPED_TRACE(again);
        Scene::reset();
        ObjControl::clear();
        EventControl::clear();
        Scene::init(gamekit::kWidth, gamekit::kHeight);
        startPicture(mark(checkerboard(), group, '1'));
        registerEvents(1, 0);
        auto* const recorder = static_cast<SensorRecorder*>(ObjControl::buildGameObj(new SensorRecorder));

        tapCell(2, 2);
        // No frame is played between the two taps, so the second one meets the group at the very
        // start of its pop.
        tapCell(again.row, again.col);
        EXPECT_EQ(recorder->seen.size(), 3u);
        EXPECT_EQ(scoreEvent()->getScore(), 45);
        // Ten objects for each of the three popped blocks. A second pop of the same group would
        // add to them.
        EXPECT_EQ(objectsOfType(11).size(), 30u);
        for (const Cell& c : group) {
            EXPECT_EQ(blockAt(c)->getActionType(), PopBubble::DEAD) << c;
        }
        EXPECT_TRUE(LinkSearch::search(blockAt(again)).empty());
        // The score is read again after the board has come to rest, so points added late in the
        // pop would show too.
        EXPECT_GE(settle(300), 0);
        EXPECT_EQ(scoreEvent()->getScore(), 45);
    }
}

// A hinted group pops only when its flash has played, so it stays in its cells for up to half a second
// after the tap. Tapping it again eight frames later scores nothing, and a block that slides in beside it
// meanwhile is alone: the popping blocks belong to no group, nor to the hint or the no-move test.
TEST_F(BoardGame, TheHintsGroupScoresOnceThoughItKeepsItsCellsThroughTheFlash) {
    // The hinted pair in column 4; a pair of 7 alone in column 5; a 1 in column 6 that slides next to
    // the hinted pair once column 5 has emptied and closed.
    Picture p = checkerboard();
    // Column 5 keeps rows 0 and 1 only, so popping its pair empties it and the columns to its
    // right slide over.
    for (int row = 2; row < boardkit::kRows; ++row) {
        p = mark(p, {{row, 5}}, '.');
    }
    p = mark(mark(mark(p, {{0, 4}, {1, 4}}, '1'), {{0, 5}, {1, 5}}, '7'), {{0, 6}}, '1');
    startPicture(p);
    registerEvents(1, 0);
    auto* const recorder = static_cast<SensorRecorder*>(ObjControl::buildGameObj(new SensorRecorder));
    SystemTime::stime();
    // The blocks are held by pointer because cells change their block when a column closes. Later
    // checks can then tell the same block in a cell from another one of the same colour.
    GameObjBase* const low = blockAt(0, 4);
    GameObjBase* const high = blockAt(1, 4);
    GameObjBase* const newcomer = blockAt(0, 6);

    int waited = 0;
    // Plays on until the hint starts to flash, with a limit so that a hint that never comes fails
    // the check below instead of hanging the test.
    while (low->getActionType() != PopBubble::FLASH && waited < 400) {
        step();
        ++waited;
    }
    ASSERT_EQ(high->getActionType(), PopBubble::FLASH) << "no hint after " << waited << " frames";
    for (int i = 0; i < 8; ++i) {
        step();
    }
    tapCell(0, 4);
    // A pair is worth 5 + 15 = 20, so the hinted pair and the pair of 7 together make 40. From
    // here on the score must stay there.
    EXPECT_EQ(scoreEvent()->getScore(), 20);
    tapCell(0, 5);
    EXPECT_EQ(scoreEvent()->getScore(), 40);
    for (int i = 0; i < 8; ++i) {
        step();
    }
    // These checks make sure the awkward moment has really been reached: the hinted pair still in
    // its cells, and the newcomer at rest beside it in the same colour. Without them the taps
    // below could pass for the wrong reason.
    ASSERT_EQ(blockAt(0, 4), low) << "the hinted pair still pops";
    ASSERT_EQ(blockAt(1, 4), high);
    ASSERT_EQ(blockAt(0, 5), newcomer) << "column 5 has closed";
    ASSERT_TRUE(newcomer->isStop());
    for (const GameObjBase* const b : board_->getAnableTouchList()) {
        EXPECT_TRUE(b != low && b != high) << "the touchable group holds a popping block";
    }

    const size_t sensors = recorder->seen.size();
    // First a popping block, then the newcomer. If popping blocks still counted as neighbours, the
    // second tap would find a group of three and score again.
    tapCell(1, 4);
    tapCell(0, 5);
    EXPECT_EQ(recorder->seen.size(), sensors);
    EXPECT_EQ(scoreEvent()->getScore(), 40);
    EXPECT_EQ(newcomer->getActionType(), PopBubble::STAND);
    EXPECT_GE(settle(300), 0);
    EXPECT_EQ(scoreEvent()->getScore(), 40);
}

TEST_F(BoardGame, AHitLightsTheFramesLampEvenForASingleBlock) {
    startPicture(checkerboard());
    round_->addBackChild(new Box);
    FSprite* const lamp = SpriteList::getMenuSprite("led");
    const Vec2 single = board_->gridToView(4, 4);
    struct Case {
        const char* name;
        float x, y;
        const char* motion;
    };
    for (const Case c :
         {Case{"beside the board", 45, 400, "off"}, Case{"a single block", single.x, single.y, "on"}}) {
        SCOPED_TRACE(c.name);
        // Put out before each tap, so that "on" can only come from the tap of this case.
        lamp->setMotion("off");
        Scene::draw();
        tap(c.x, c.y);
        EXPECT_EQ(lamp->getMotion(), c.motion);
    }
}

TEST_F(BoardGame, TouchableGroupIsTheFirstFoundScanningFromTheBottomRow) {
    struct Case {
        const char* name;
        Picture picture;
        std::vector<Cell> want;
    };
    const Picture holes = mark(
        mark(checkerboard(), {{9, 0}, {9, 1}, {9, 2}, {9, 3}, {9, 4}, {9, 5}, {9, 6}, {9, 7}, {9, 8}}, '.'),
        {{4, 3}, {0, 8}, {6, 6}, {7, 6}}, '.');
    // The scan fixes which group is found and its first block; the rest follows in the order up,
    // down, left, right. For {0, 4}, {0, 5}, {1, 4} the scan meets (0, 4), goes up to (1, 4) and
    // only then right to (0, 5).
    const Case cases[] = {
        {"all single", checkerboard(), {}},
        {"single with gaps", holes, {}},
        {"lower group wins",
         mark(mark(checkerboard(), {{5, 2}, {5, 3}}, '1'), {{0, 7}, {1, 7}}, '2'),
         {{0, 7}, {1, 7}}},
        {"left group wins in a row",
         mark(mark(checkerboard(), {{0, 6}, {0, 7}}, '2'), {{0, 2}, {0, 3}}, '1'),
         {{0, 2}, {0, 3}}},
        {"walk order from the scanned block",
         mark(checkerboard(), {{0, 4}, {0, 5}, {1, 4}}, '1'),
         {{0, 4}, {1, 4}, {0, 5}}},
        {"reached upwards first",
         mark(checkerboard(), {{1, 3}, {1, 4}, {0, 4}}, '1'),
         {{0, 4}, {1, 4}, {1, 3}}},
        {"a pair across a gap is no pair",
         mark(mark(checkerboard(), {{2, 2}, {2, 4}}, '1'), {{2, 3}}, '.'),
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Scene::reset();
        ObjControl::clear();
        Scene::init(gamekit::kWidth, gamekit::kHeight);
        startPicture(c.picture);
        std::vector<GameObjBase*> want;
        for (const Cell& cell : c.want) {
            want.push_back(blockAt(cell));
        }
        // Compares block pointers in order, so the right group listed from another starting block
        // would fail as well.
        EXPECT_EQ(board_->getAnableTouchList(), want) << boardkit::show(c.picture);
    }
}

// What one frame did about columns: whether the board was settled when the board's update began, where
// every block was then, and the blocks the board itself moved to another cell.
struct ColumnFrame {
    bool settled = false;
    // Every block stood exactly on its cell.
    bool home = false;
    std::vector<std::pair<GameObjBase*, Cell>> before;
    std::vector<std::tuple<GameObjBase*, Cell, Cell>> moved;
};

class ColumnClosing : public BoardGame {
protected:
    // Plays frames until the board stands still and keeps a record of each. The callback notes the
    // state inside the frame, before the board's own update; cells that differ once step returns
    // are the board's moves. A board already at rest gives an empty list.
    std::vector<ColumnFrame> playOut(const int cap) {
        std::vector<ColumnFrame> frames;
        while (!standsStill()) {
            if (static_cast<int>(frames.size()) >= cap) {
                // At the limit the test is marked failed, but the frames so far are still
                // returned, so callers check the number of shifts before they index into them.
                ADD_FAILURE() << "the board did not come to rest in " << cap << " frames";
                break;
            }
            ColumnFrame f;
            step([&] {
                f.settled = board_->checkAllPause();
                f.before = cells();
                f.home = std::all_of(f.before.begin(), f.before.end(), [](const auto& b) {
                    const GameObjBase* const cell = b.first->getParentSlot();
                    // A block without a cell counts as not home, and the null test has to come
                    // before the positions are read.
                    return cell != nullptr && b.first->x == cell->x && b.first->y == cell->y;
                });
            });
            for (const auto& [block, from] : f.before) {
                const Cell to = cellOf(block);
                if (!(to == from)) {
                    f.moved.emplace_back(block, from, to);
                }
            }
            frames.push_back(f);
        }
        return frames;
    }

    // Returns the indexes of the frames in which the board moved at least one block, in rising
    // order.
    static std::vector<size_t> shiftFrames(const std::vector<ColumnFrame>& frames) {
        std::vector<size_t> found;
        for (size_t i = 0; i < frames.size(); ++i) {
            if (!frames[i].moved.empty()) {
                found.push_back(i);
            }
        }
        return found;
    }

    // The board's moves in that frame took exactly the blocks at or right of column `from`, each one
    // cell to the left in its row.
    static void expectShiftFrom(const ColumnFrame& f, const int from) {
        size_t expected = 0;
        for (const auto& [block, cell] : f.before) {
            if (cell.col < from) {
                continue;
            }
            ++expected;
            // The init capture gives the lambda a plain copy, as C++17 does not let a lambda
            // capture a structured binding by name.
            const auto found = std::find_if(f.moved.begin(), f.moved.end(),
                                            [b = block](const auto& m) { return std::get<0>(m) == b; });
            ASSERT_NE(found, f.moved.end()) << "the block at " << cell << " stayed";
            EXPECT_EQ(std::get<2>(*found), (Cell{cell.row, cell.col - 1}));
        }
        // The loop proves that the blocks from that column on did move. Equal counts then rule out
        // that a block left of it moved too.
        EXPECT_EQ(f.moved.size(), expected);
    }
};

TEST_F(ColumnClosing, WaitsForFallsThenShiftsEveryColumnRightOfTheGapInOneFrame) {
    // Column 4 holds only the bottom of the group; popping it also opens a gap under column 5.
    Picture p = checkerboard();
    for (int row = 2; row < boardkit::kRows; ++row) {
        p = mark(p, {{row, 4}}, '.');
    }
    // Popping these three empties column 4 and takes the lowest block from under the rest of
    // column 5, so a fall and an empty column come from the same tap.
    p = mark(p, {{0, 4}, {1, 4}, {0, 5}}, '1');
    startPicture(p);
    // Taken before the tap, since the expected end is worked out from the board as it stood then.
    const boardkit::Layout start = layout();
    const boardkit::Layout want = boardkit::afterPop(start, {{0, 4}, {1, 4}, {0, 5}});

    tapCell(0, 4);
    const std::vector<ColumnFrame> frames = playOut(600);

    const std::vector<size_t> shifts = shiftFrames(frames);
    // ASSERT and not EXPECT, because shifts[0] is read right after it.
    ASSERT_EQ(shifts.size(), 1u);
    // Column 5 was still falling into the gap under it for a while.
    EXPECT_GT(shifts[0], 0u);
    for (size_t i = 0; i < shifts[0]; ++i) {
        EXPECT_FALSE(frames[i].settled)
            << "frame " << i << " was settled with an empty column and did not shift";
    }
    EXPECT_TRUE(frames[shifts[0]].settled);
    EXPECT_TRUE(frames[shifts[0]].home) << "shifted before every fall had landed";
    expectShiftFrom(frames[shifts[0]], 4);
    EXPECT_EQ(layout(), want) << boardkit::show(picture());
}

TEST_F(ColumnClosing, ClosesTwoEmptyColumnsLeftFirstTheSecondAtTheNextSettledFrame) {
    Picture p = checkerboard();
    for (int row = 0; row < boardkit::kRows; ++row) {
        p = mark(p, {{row, 3}, {row, 5}}, '.');
    }
    startPicture(p);
    // No group is popped here: with an empty list the expected layout differs from the start only
    // by the closed gaps.
    const boardkit::Layout want = boardkit::afterPop(layout(), {});

    const std::vector<ColumnFrame> frames = playOut(600);
    const std::vector<size_t> shifts = shiftFrames(frames);
    ASSERT_EQ(shifts.size(), 2u);
    // Nothing has to fall first, so the left gap closes in the very first frame.
    EXPECT_EQ(shifts[0], 0u);
    expectShiftFrom(frames[shifts[0]], 4);
    // The old column 5 is column 4 now: it closes as soon as the slide has landed.
    for (size_t i = shifts[0] + 1; i < shifts[1]; ++i) {
        EXPECT_FALSE(frames[i].settled) << i;
    }
    EXPECT_TRUE(frames[shifts[1]].settled);
    EXPECT_TRUE(frames[shifts[1]].home) << "closed again before the slide had landed";
    // At least one frame lies between the two shifts, in which the slide is still under way and
    // the board is not settled.
    EXPECT_GT(shifts[1], shifts[0] + 1);
    expectShiftFrom(frames[shifts[1]], 4);
    EXPECT_EQ(layout(), want) << boardkit::show(picture());
    // A sideways slide ends in a landing too.
    EXPECT_GE(count("fall.mp3"), 1);
}

}  // namespace
