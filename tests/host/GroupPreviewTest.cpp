// The host's preview of a tap and the keyboard's board cursor, on the real round of a first launch (seed 7)
// reached with the keys: the preview shows exactly the group the rules' walk finds, with its 5 n^2, and
// nothing for a single block; its outline is drawn on exactly the group's border; its label stays on the
// screen; the cursor shows, walks, stays on the blocks and taps the group under it.
#include "host/GroupPreview.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "app/GameView.h"
#include "engine/Clock.h"
#include "engine/SettingsStore.h"
#include "game/Board.h"
#include "game/Game.h"
#include "game/GameObjBase.h"
#include "game/INIT_OBJ_DATA.h"
#include "game/ObjControl.h"
#include "game/PopBubble.h"
#include "game/Slot.h"
#include "graphics/GraphicsGL.h"
#include "graphics/Vec2.h"
#include "host/BoardCursor.h"
#include "host/HostFinger.h"
#include "host/HostLoop.h"
#include "host/KeyControl.h"
#include "platform/NativeEntry.h"
#include "rules/RulesBoard.h"
#include "rules/Scoring.h"
#include "scene/LayerBase.h"
#include "scene/Scene.h"
#include "support/ReadBack.h"
#include "support/TestWorld.h"
#include "ui/Menu.h"
#include "ui/Note.h"
#include "ui/Over.h"

namespace {

constexpr long kMinute = 60 * 60;

std::vector<std::pair<int, int>> sorted(const std::vector<Cell>& cells) {
    std::vector<std::pair<int, int>> out;
    for (const Cell c : cells) {
        out.emplace_back(c.row, c.col);
    }
    std::sort(out.begin(), out.end());
    return out;
}

bool topIs(const int type) {
    return !Scene::layerList.empty() && Scene::layerList.back()->getType() == type;
}

RulesBoard rulesOf(const Board& board) {
    RulesBoard rules(Board::maxRow, Board::maxCol);
    for (int row = 0; row < Board::maxRow; ++row) {
        for (int col = 0; col < Board::maxCol; ++col) {
            if (GameObjBase* const block = board.getSlot(row, col)->getChip()) {
                rules.set(row, col, block->getColor());
            }
        }
    }
    return rules;
}

// Two colours in a checkerboard, no block beside one of its colour, but for three upright pairs: each
// pop drops its column by two, which keeps the checkerboard.
std::vector<std::string> losingBoard() {
    std::vector<std::string> picture;
    for (int top = 0; top < Board::maxRow; ++top) {
        std::string line;
        for (int col = 0; col < Board::maxCol; ++col) {
            line += (top + col) % 2 == 0 ? '3' : '5';
        }
        picture.push_back(line);
    }
    for (const auto& [top, col, colour] :
         {std::tuple{4, 1, '1'}, {5, 1, '1'}, {1, 4, '2'}, {2, 4, '2'}, {7, 7, '1'}, {8, 7, '1'}}) {
        picture[static_cast<size_t>(top)][static_cast<size_t>(col)] = colour;
    }
    return picture;
}

// Frames of the dealt round played before its board is laid anew: too few to reach level 1's target.
constexpr long kPlayFrames = 150;

int score() {
    return GameView::score();
}

class PreviewRound : public ::testing::Test {
protected:
    void SetUp() override { launch(testworld::kWidth, testworld::kHeight); }

    // A first launch on records of its own, in a world of its own.
    void launch(const int width, const int height) {
        world_.close();
        store_ = engine::MemorySettingsStore();
        keys_ = KeyControl();
        engine::Clock::setLaunchSeed(7);
        testworld::Options options;
        options.renderer = false;
        options.width = width;
        options.height = height;
        ASSERT_TRUE(world_.open(options));
        engine::SettingsStore::install(&store_);
        JNI_OnLoad(nullptr, nullptr);
        Java_com_tavor_quarvel_GameRenderer_nativeInit(nullptr, nullptr, width, height);
    }

    // Every record the game keeps, as stored.
    std::vector<std::string> records() const {
        std::vector<std::string> values;
        for (const char* const key : {"user_db", "user_db2", "pop_db", "g_db", "l_db", "ad_db", "note_db"}) {
            values.push_back(store_.getString(key, "(none)"));
        }
        return values;
    }

    void TearDown() override {
        world_.close();
        engine::SettingsStore::install(nullptr);
    }

    void frame() {
        keys_.beforeFrame();
        HostLoop::drawStage();
        endFrame();
    }
    void endFrame() { world_.backend().endFrame(); }

    bool playUntil(const std::function<bool()>& done, const long maxFrames) {
        for (long i = 0; i < maxFrames; ++i) {
            frame();
            if (done()) {
                return true;
            }
        }
        return false;
    }

    // The note closed and PLAY pressed with the keys, then frames until the round's board stands still.
    Board* toRound() {
        EXPECT_TRUE(playUntil([] { return topIs(Note::TYPE); }, kMinute));
        keys_.press(HostKey::Space);
        EXPECT_TRUE(playUntil([] { return topIs(Menu::TYPE); }, kMinute));
        keys_.press(HostKey::Space);
        return settle();
    }

    Board* settle() {
        EXPECT_TRUE(playUntil(
            [] {
                const Board* const board = GameView::playingBoard();
                return board != nullptr && GroupPreview::still(*board);
            },
            kMinute));
        return GameView::playingBoard();
    }

    // The round's blocks replaced by the picture's (first line the top row, '.' an empty cell), registered
    // after the cells as the board's own are.
    void layBlocks(Board& board, const std::vector<std::string>& picture) {
        for (int row = 0; row < Board::maxRow; ++row) {
            for (int col = 0; col < Board::maxCol; ++col) {
                if (GameObjBase* const block = board.getSlot(row, col)->getChip()) {
                    block->updataParentSlot(nullptr);
                    block->dead = true;
                }
            }
        }
        ObjControl::removeList();
        for (int row = 0; row < Board::maxRow; ++row) {
            for (int col = 0; col < Board::maxCol; ++col) {
                const char what =
                    picture[static_cast<size_t>(Board::maxRow - 1 - row)][static_cast<size_t>(col)];
                if (what == '.') {
                    continue;
                }
                Slot* const cell = board.getSlot(row, col);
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
    // The same, then a frame: taps hit blocks where they were last drawn.
    void lay(Board& board, const std::vector<std::string>& picture) {
        layBlocks(board, picture);
        frame();
    }

    KeyControl keys_;

private:
    engine::MemorySettingsStore store_;
    testworld::World world_;
};

TEST_F(PreviewRound, ShowsExactlyTheGroupTheWalkFindsWithItsValueAndOutlinesItsBorder) {
    Board* const board = toRound();
    ASSERT_NE(board, nullptr);
    const RulesBoard rules = rulesOf(*board);
    std::vector<Cell> largest;
    int groups = 0;
    int singles = 0;
    for (int row = 0; row < Board::maxRow; ++row) {
        for (int col = 0; col < Board::maxCol; ++col) {
            SCOPED_TRACE("cell " + std::to_string(row) + "," + std::to_string(col));
            const Cell cell{static_cast<int8_t>(row), static_cast<int8_t>(col)};
            const Vec2 centre = board->gridToView(row, col);
            const TapPreview preview = GroupPreview::at(centre.x, centre.y);
            const std::vector<Cell> group = rules.group(cell);
            if (group.size() < 2) {
                EXPECT_TRUE(preview.cells.empty()) << "a single block shows nothing";
                ++singles;
                continue;
            }
            ++groups;
            ASSERT_FALSE(preview.cells.empty());
            EXPECT_EQ(sorted(preview.cells), sorted(group));
            const std::pair<int, int> first{preview.cells[0].row, preview.cells[0].col};
            EXPECT_EQ(first, std::make_pair(row, col)) << "the tapped block first";
            const int n = static_cast<int>(group.size());
            EXPECT_EQ(preview.value, 5 * n * n);
            EXPECT_EQ(preview.value, Scoring{}.groupPoints(n));
            // The label is whole on the screen, wherever the group lies.
            const GroupPreview::Rect label = GroupPreview::label(*board, preview);
            EXPECT_GT(label.w, 20);
            EXPECT_GE(label.x, 0);
            EXPECT_GE(label.y, 0);
            EXPECT_LE(label.x + label.w, Scene::SCREEN_W);
            EXPECT_LE(label.y + label.h, Scene::SCREEN_H);
            if (preview.cells.size() > largest.size()) {
                largest = preview.cells;
            }
        }
    }
    EXPECT_GT(groups, 10);
    EXPECT_GT(singles, 5);
    // Between blocks, where a tap hits nothing, nothing shows; nor off the board.
    EXPECT_TRUE(GroupPreview::at(board->originX, board->originY).cells.empty());
    EXPECT_TRUE(GroupPreview::at(10.0f, 10.0f).cells.empty());

    // The outline: the midpoint of every cell edge is drawn on exactly when one side of it is in the
    // group (what the preview's label covers aside), and left as the scene drew it otherwise.
    ASSERT_GE(largest.size(), 3u);
    const int score0 = score();
    HostLoop::drawStage();
    TapPreview preview;
    preview.cells = largest;
    preview.value = 5 * static_cast<int>(largest.size() * largest.size());
    struct Edge {
        int x, y;
        bool border;
    };
    const auto inGroup = [&largest](const int row, const int col) {
        return std::any_of(largest.begin(), largest.end(),
                           [&](const Cell c) { return c.row == row && c.col == col; });
    };
    std::vector<Edge> edges;
    for (int row = 0; row < Board::maxRow; ++row) {
        for (int col = 0; col < Board::maxCol; ++col) {
            const int left = static_cast<int>(board->originX) + col * board->cellW;
            const int bottom = static_cast<int>(board->originY) + row * board->cellH;
            const bool in = inGroup(row, col);
            edges.push_back({left + board->cellW / 2, bottom + board->cellH, in != inGroup(row + 1, col)});
            edges.push_back({left + board->cellW, bottom + board->cellH / 2, in != inGroup(row, col + 1)});
            if (row == 0) {
                edges.push_back({left + board->cellW / 2, bottom, in});
            }
            if (col == 0) {
                edges.push_back({left, bottom + board->cellH / 2, in});
            }
        }
    }
    std::vector<readback::Rgba> before;
    for (const Edge& e : edges) {
        before.push_back(readback::pixel(e.x, e.y));
    }
    GroupPreview::draw(preview);
    // The label with its frame.
    const GroupPreview::Rect label = GroupPreview::label(*board, preview);
    int borders = 0;
    for (size_t i = 0; i < edges.size(); ++i) {
        const Edge& e = edges[i];
        const bool underLabel = e.x >= label.x - 2 && e.x < label.x + label.w + 2 && e.y >= label.y - 2 &&
                                e.y < label.y + label.h + 2;
        if (underLabel) {
            continue;
        }
        SCOPED_TRACE("edge at " + std::to_string(e.x) + "," + std::to_string(e.y));
        if (e.border) {
            EXPECT_EQ(readback::pixel(e.x, e.y), (readback::Rgba{255, 255, 255, 255}));
            ++borders;
        } else {
            EXPECT_EQ(readback::pixel(e.x, e.y), before[i]);
        }
    }
    EXPECT_GE(borders, 4);
    EXPECT_EQ(score(), score0) << "drawing the preview scores nothing";
}

TEST_F(PreviewRound, TheCursorShowsWalksStaysOnTheBlocksAndTapsTheGroupUnderIt) {
    Board* const board = toRound();
    ASSERT_NE(board, nullptr);
    BoardCursor& cursor = keys_.cursor();
    const auto at = [&] {
        const Cell c = cursor.place(*board);
        return std::pair<int, int>{c.row, c.col};
    };
    EXPECT_FALSE(cursor.shown());
    const int score0 = score();
    // The first key shows the cursor in the board's middle and does nothing else, Space included.
    keys_.press(HostKey::Space);
    frame();
    EXPECT_TRUE(cursor.shown());
    EXPECT_EQ(at(), std::make_pair(4, 4));
    struct Step {
        HostKey key;
        int times;
        std::pair<int, int> cell;
    };
    // Clamped at the board's edges.
    for (const Step& step :
         {Step{HostKey::Right, 1, {4, 5}}, Step{HostKey::Up, 2, {6, 5}}, Step{HostKey::Right, 9, {6, 8}},
          Step{HostKey::Up, 9, {9, 8}}, Step{HostKey::Left, 20, {9, 0}}, Step{HostKey::Down, 20, {0, 0}}}) {
        for (int i = 0; i < step.times; ++i) {
            keys_.press(step.key);
            frame();
        }
        EXPECT_EQ(at(), step.cell);
    }
    EXPECT_EQ(score(), score0);

    // A board of five short columns: a cursor at the top right comes down onto the last column's top.
    lay(*board, {".........", ".........", ".........", ".........", ".........", ".........", ".........",
                 "34211....", "42312....", "22423...."});
    keys_.press(HostKey::Up);
    keys_.press(HostKey::Right);
    for (int i = 0; i < 12; ++i) {
        keys_.press(HostKey::Up);
        keys_.press(HostKey::Right);
    }
    frame();
    EXPECT_EQ(at(), std::make_pair(2, 4));
    // The mouse moving hides it; the next key shows it on the cell under the pointer.
    const Vec2 pointer = board->gridToView(1, 1);
    cursor.pointerMoved(std::make_pair(pointer.x, pointer.y));
    EXPECT_FALSE(cursor.shown());
    keys_.press(HostKey::Enter);
    frame();
    EXPECT_TRUE(cursor.shown());
    EXPECT_EQ(at(), std::make_pair(1, 1));
    EXPECT_EQ(score(), score0);
    // Space taps the group under the cursor: three blocks of colour 1, 45 points.
    keys_.press(HostKey::Right);
    keys_.press(HostKey::Right);
    keys_.press(HostKey::Up);
    EXPECT_EQ(at(), std::make_pair(2, 3));
    const TapPreview shown = GroupPreview::at(board->gridToView(2, 3).x, board->gridToView(2, 3).y);
    EXPECT_EQ(shown.value, 45);
    keys_.press(HostKey::Space);
    frame();
    EXPECT_EQ(score(), score0 + 45);
    // The group's blocks are gone once the board has settled; the cursor came down onto what is left.
    ASSERT_NE(settle(), nullptr);
    EXPECT_EQ(board->getSlot(2, 3)->getChip(), nullptr);
    EXPECT_EQ(at(), std::make_pair(0, 3));
}

// A poor player's whole game, once with the preview drawn every frame (the pointer sweeping the board, then
// the cursor walking it) and once without: each frame's screen and score, and every record at the end,
// are the same. The player taps the smallest groups for a while, then the board becomes a checkerboard
// with three pairs, and the level is lost.
TEST_F(PreviewRound, ThePreviewChangesNoScoreAndNoRecord) {
    struct Run {
        std::vector<std::string> trace;
        std::vector<std::string> records;
        int previews = 0;
    };
    const auto play = [this](const bool preview) {
        Run run;
        // A quarter of the pixels: the game is the same, the software GL has less to fill.
        launch(320, 480);
        long frameNo = 0;
        long roundFrames = 0;
        bool held = false;
        std::pair<float, float> finger;
        const auto step = [&] {
            ++frameNo;
            if (held) {
                hostfinger::touch(engine::TouchPhase::Ended, finger);
                held = false;
            }
            Board* const board = GameView::playingBoard();
            roundFrames += board != nullptr ? 1 : 0;
            if (board != nullptr && roundFrames == kPlayFrames) {
                layBlocks(*board, losingBoard());
            }
            // The smallest group, bottom row first.
            if (board != nullptr && GroupPreview::still(*board) && frameNo % 4 == 0) {
                std::vector<RulesBoard::Move> moves;
                rulesOf(*board).moves(moves);
                const auto smallest = std::min_element(
                    moves.begin(), moves.end(),
                    [](const RulesBoard::Move& a, const RulesBoard::Move& b) { return a.size < b.size; });
                if (smallest != moves.end()) {
                    const Vec2 at = board->gridToView(smallest->cell.row, smallest->cell.col);
                    finger = std::make_pair(at.x, at.y);
                    hostfinger::touch(engine::TouchPhase::Began, finger);
                    held = true;
                }
            }
            if (!Scene::layerList.empty() && Scene::layerList.back()->getType() == Note::TYPE) {
                keys_.press(HostKey::Space);
            }
            if (!Scene::layerList.empty() && Scene::layerList.back()->getType() == Menu::TYPE) {
                keys_.press(HostKey::Space);
            }
            GraphicsGL::beginFrame(false);
            HostLoop::drawStage();
            if (preview && board != nullptr) {
                BoardCursor& cursor = keys_.cursor();
                if (roundFrames % 200 < 100) {
                    const Vec2 at = board->gridToView(static_cast<int>(frameNo / 7 % 10),
                                                      static_cast<int>(frameNo / 3 % 9));
                    cursor.pointerMoved(std::make_pair(at.x, at.y));
                    run.previews += GroupPreview::at(at.x, at.y).cells.empty() ? 0 : 1;
                } else if (roundFrames % 5 == 0) {
                    // Arrows only: Space and Enter would tap.
                    keys_.press(frameNo % 3 == 0 ? HostKey::Up
                                                 : (frameNo % 2 == 0 ? HostKey::Right : HostKey::Left));
                }
                GroupPreview::drawAids(cursor, true);
            }
            GraphicsGL::endFrame();
            endFrame();
            LayerBase* const top = Scene::layerList.empty() ? nullptr : Scene::layerList.back();
            const auto* const round = static_cast<Game*>(Scene::getLayer(Game::TYPE));
            run.trace.push_back(
                std::to_string(top != nullptr ? top->getType() : -1) + " " +
                (round != nullptr ? std::to_string(round->getState()) + " " + std::to_string(score()) : "-"));
            return dynamic_cast<const Over*>(top) != nullptr;
        };
        bool over = false;
        for (long i = 0; i < 20 * kMinute && !over; ++i) {
            over = step();
        }
        EXPECT_TRUE(over) << "the game was lost";
        run.records = records();
        return run;
    };
    const Run with = play(true);
    const Run without = play(false);
    EXPECT_GT(with.previews, 20) << "the preview was shown";
    ASSERT_EQ(with.trace.size(), without.trace.size());
    for (size_t i = 0; i < with.trace.size(); ++i) {
        ASSERT_EQ(with.trace[i], without.trace[i]) << "frame " << i + 1;
    }
    EXPECT_EQ(with.records, without.records);
}

}  // namespace
