// The host's own finger: a touch sent through the director exactly as the engine sends a player's, and the
// point a button is tapped at. Autoplay and the keys tap the game this way, so it cannot tell them apart.
#pragma once

#include <optional>
#include <utility>

#include "engine/Director.h"
#include "engine/Types.h"
#include "widgets/OuiButton.h"

namespace hostfinger {

inline void touch(const engine::TouchPhase phase, const std::pair<float, float>& at) {
    engine::Touch finger;
    finger.x = at.first;
    finger.y = at.second;
    engine::Director::getInstance()->dispatchTouches(phase, {finger});
}

// The button's centre, or nothing when there is no button.
inline std::optional<std::pair<float, float>> at(const OuiButton* const button) {
    if (button == nullptr) {
        return std::nullopt;
    }
    return std::make_pair(static_cast<float>(button->getX()), static_cast<float>(button->getY()));
}

}  // namespace hostfinger
