// The host's own finger: a touch sent through the director exactly as the engine sends a player's. Autoplay
// and the keys tap the game this way, so it cannot tell them apart; where to tap, they ask GameView.
#pragma once

#include <utility>

#include "engine/Director.h"
#include "engine/Types.h"

namespace hostfinger {

inline void touch(const engine::TouchPhase phase, const std::pair<float, float>& at) {
    engine::Touch finger;
    finger.x = at.first;
    finger.y = at.second;
    engine::Director::getInstance()->dispatchTouches(phase, {finger});
}

}  // namespace hostfinger
