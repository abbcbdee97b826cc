/*
 * Keeps one timestamp that taps and hints both reset, and flashes a group once it is five seconds
 * old.
 */
#include "game/TipsEvent.h"

#include "data/SystemTime.h"
#include "game/Board.h"
#include "game/GameObjBase.h"
#include "game/PopBubble.h"
#include "scene/Scene.h"

namespace {

// Quiet seconds before the hint, and between two hints.
constexpr float kIdleInterval = 5.0f;

}  // namespace

void TipsEvent::touchDown(float, float) {
    lastTouch = SystemTime::stime();
}

void TipsEvent::updata() {
    const float now = SystemTime::stime();
    if (now - lastTouch < kIdleInterval) {
        return;
    }
    // Set before the board is looked up, so a try without a board also waits: after 12.0 the next
    // comes at 17.0.
    lastTouch = now;
    const auto* const board = static_cast<Board*>(Scene::getLayer(Board::TYPE));
    if (board == nullptr) {
        return;
    }
    for (GameObjBase* const block : board->getAnableTouchList()) {
        block->changeAction(PopBubble::FLASH);
    }
}
