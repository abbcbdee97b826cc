#include "game/OverEventPop.h"

#include "data/SystemTime.h"
#include "game/Board.h"
#include "scene/Scene.h"

namespace {

// The round asks every frame; the board's search runs at most this often.
constexpr float kCheckInterval = 1.0f;

}  // namespace

bool OverEventPop::acceptEvent() {
    const float now = SystemTime::stime();
    if (now - lastCheck < kCheckInterval) {
        return false;
    }
    lastCheck = now;
    const auto* const board = static_cast<Board*>(Scene::getLayer(Board::TYPE));
    // Without a board nothing can be played any more.
    return board == nullptr || board->getAnableTouchList().size() < 2;
}
