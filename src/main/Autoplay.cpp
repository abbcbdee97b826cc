/*
 * Plays by itself: on each call beforeFrame lifts a finger whose time is up, then, at intervals,
 * asks chooseTap for a point and puts a finger down there. chooseTap keeps no state and reads the
 * layer on top afresh, while the frame counter decides when to look and when to lift. Both ends of
 * a tap go through the director at the same point.
 */
#include "main/Autoplay.h"

#include <vector>

#include "engine/Director.h"
#include "engine/Types.h"
#include "game/Board.h"
#include "game/Game.h"
#include "game/GameObjBase.h"
#include "hud/OuiButton.h"
#include "scene/LayerBase.h"
#include "scene/Scene.h"
#include "ui/GameButton.h"
#include "ui/Menu.h"
#include "ui/Note.h"
#include "ui/Over.h"

namespace {

void touch(const engine::TouchPhase phase, const std::pair<float, float>& at) {
    engine::Touch finger;
    finger.x = at.first;
    finger.y = at.second;
    engine::Director::getInstance()->dispatchTouches(phase, {finger});
}

std::optional<std::pair<float, float>> at(const OuiButton* const button) {
    if (button == nullptr) {
        return std::nullopt;
    }
    return std::make_pair(static_cast<float>(button->getX()), static_cast<float>(button->getY()));
}

}  // namespace

std::optional<std::pair<float, float>> Autoplay::chooseTap() {
    if (Scene::layerList.empty()) {
        return std::nullopt;
    }
    LayerBase* const top = Scene::layerList.back();
    // The type is tested first because the cast relies on it. A game on top that is not playing
    // falls through to the checks below.
    if (top->getType() == Game::TYPE && static_cast<Game*>(top)->getState() == Game::STATE_PLAYING) {
        const auto* const board = static_cast<Board*>(Scene::getLayer(Board::TYPE));
        if (board == nullptr) {
            return std::nullopt;
        }
        const std::vector<GameObjBase*> group = board->getAnableTouchList();
        if (group.empty()) {
            return std::nullopt;
        }
        return std::make_pair(group.front()->x, group.front()->y);
    }
    if (top->getType() == Note::TYPE) {
        return at(static_cast<Note*>(top)->getCloseButton());
    }
    // Matched by class, not by TYPE, so layers derived from Over count too.
    if (const auto* const over = dynamic_cast<Over*>(top)) {
        return at(over->getExitButton());
    }
    if (top->getType() == Menu::TYPE) {
        for (const GameButton* const button : static_cast<Menu*>(top)->currentButtons()) {
            if (button->getID() == 1) {
                return std::make_pair(button->getX(), button->getY());
            }
        }
    }
    return std::nullopt;
}

void Autoplay::beforeFrame() {
    ++frame;
    // Lifting comes before looking, so one frame can end a tap and begin the next without two
    // fingers down.
    if (holding && frame >= liftAt) {
        touch(engine::TouchPhase::Ended, heldAt);
        holding = false;
    }
    if (holding || frame < nextLook) {
        return;
    }
    // Moved on even when nothing is found: were LOOK_EVERY 10, a look on frame 20 puts the next no
    // earlier than 30.
    nextLook = frame + LOOK_EVERY;
    if (const std::optional<std::pair<float, float>> tap = chooseTap()) {
        holding = true;
        heldAt = *tap;
        touch(engine::TouchPhase::Began, heldAt);
        liftAt = frame + HOLD;
    }
}
