/*
 * Plays the game by itself through simulated touches. beforeFrame keeps the clock by counting its
 * own calls, so it has to run once per frame: it lifts a finger that is due, then at intervals
 * asks chooseTap for the next point to press. That choice depends on the screen on top: a named
 * button outside a round, a block of the board during one. With a player set, the block comes from
 * its search on a plain copy of the board's colours.
 */
#include "host/Autoplay.h"

#include <vector>

#include "app/GameView.h"
#include "engine/Director.h"
#include "engine/Types.h"
#include "game/Board.h"
#include "game/GameObjBase.h"
#include "game/Slot.h"
#include "host/GroupPreview.h"
#include "host/HostFinger.h"
#include "lab/Players.h"
#include "rules/RulesBoard.h"

namespace {

using hostfinger::touch;

// The board is still (as the preview has it) and no block is flashing for the hint either.
bool settled(const Board& board) {
    if (!GroupPreview::still(board)) {
        return false;
    }
    for (int col = 0; col < Board::maxCol; ++col) {
        for (int row = 0; row < Board::maxRow; ++row) {
            const Slot* const cell = board.getSlot(row, col);
            GameObjBase* const block = cell != nullptr ? cell->getChip() : nullptr;
            if (block != nullptr && !block->isStop()) {
                return false;
            }
        }
    }
    return true;
}

// The player sees only colours, with 0 for a cell without a block, and its chosen cell is turned
// back into the position of the block there. No value means no tap at this look; beforeFrame asks
// again at a later one.
std::optional<std::pair<float, float>> playerTap(const Board& board, Player& player) {
    if (!settled(board)) {
        return std::nullopt;
    }
    RulesBoard rules(Board::maxRow, Board::maxCol);
    for (int row = 0; row < Board::maxRow; ++row) {
        for (int col = 0; col < Board::maxCol; ++col) {
            const Slot* const cell = board.getSlot(row, col);
            GameObjBase* const block = cell != nullptr ? cell->getChip() : nullptr;
            rules.set(row, col, block != nullptr ? block->getColor() : 0);
        }
    }
    if (!rules.hasMove()) {
        return std::nullopt;
    }
    const Cell c = player.choose(rules);
    const Slot* const cell = board.getSlot(c.row, c.col);
    const GameObjBase* const block = cell != nullptr ? cell->getChip() : nullptr;
    if (block == nullptr) {
        return std::nullopt;
    }
    return std::make_pair(block->x, block->y);
}

}  // namespace

Autoplay::Autoplay(const std::string& strength) {
    // Without a player, chooseTap presses the first block of the board's own touchable group.
    if (!strength.empty() && strength != "hint") {
        PlayerOptions options;
        // A bounded search per move, so that a demo keeps its pace and a soak repeats itself.
        options.playoutBudget = 20000;
        player = makePlayer(strength, options);
    }
}

Autoplay::~Autoplay() = default;
Autoplay::Autoplay(Autoplay&&) noexcept = default;
Autoplay& Autoplay::operator=(Autoplay&&) noexcept = default;

std::optional<std::pair<float, float>> Autoplay::chooseTap() {
    return chooseTap(nullptr);
}

std::optional<std::pair<float, float>> Autoplay::chooseTap(Player* const player) {
    switch (GameView::top()) {
        case GameView::Screen::Round: {
            const Board* const board = GameView::playingBoard();
            if (board == nullptr) {
                return std::nullopt;
            }
            if (player != nullptr) {
                return playerTap(*board, *player);
            }
            const std::vector<GameObjBase*> group = board->getAnableTouchList();
            if (group.empty()) {
                return std::nullopt;
            }
            return std::make_pair(group.front()->x, group.front()->y);
        }
        case GameView::Screen::Note:
            return GameView::tap("close");
        case GameView::Screen::GameOver:
            return GameView::tap("exit");
        case GameView::Screen::Menu:
            return GameView::tap("game1");
        default:
            return std::nullopt;
    }
}

void Autoplay::beforeFrame() {
    ++frame;
    // Lifting comes before looking, so an overdue look can press again in the same frame.
    if (holding && frame >= liftAt) {
        touch(engine::TouchPhase::Ended, heldAt);
        holding = false;
    }
    if (holding || frame < nextLook) {
        return;
    }
    // Set before choosing, so a look that finds nothing also waits LOOK_EVERY frames, and a search
    // isn't repeated every frame.
    nextLook = frame + LOOK_EVERY;
    if (const std::optional<std::pair<float, float>> tap = chooseTap(player.get())) {
        holding = true;
        // Kept so that the touch ends where it began, even if the block has moved since.
        heldAt = *tap;
        touch(engine::TouchPhase::Began, heldAt);
        liftAt = frame + HOLD;
    }
}
