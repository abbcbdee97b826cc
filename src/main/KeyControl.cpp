/*
 * Turns a key into a one-finger tap on the layer on top. press asks target for the point and puts
 * the finger down there; lift ends it at that remembered point, on the next beforeFrame or the
 * next press, whichever comes first. held_ has a value only while a finger is down, which keeps
 * each Began paired with one Ended.
 */
#include "main/KeyControl.h"

#include "engine/Director.h"
#include "engine/Types.h"
#include "game/Game.h"
#include "hud/Box.h"
#include "hud/OuiButton.h"
#include "main/HostFinger.h"
#include "scene/LayerBase.h"
#include "scene/Scene.h"
#include "ui/GameButton.h"
#include "ui/Menu.h"
#include "ui/Note.h"
#include "ui/Over.h"
#include "ui/Pause.h"

namespace {

using hostfinger::at;
using hostfinger::touch;

}  // namespace

bool parseHostKey(const std::string& name, HostKey& key) {
    struct Name {
        const char* word;
        HostKey key;
    };
    // Words must match whole and in lower case, so "Escape" fails. On false `key` keeps its old
    // value, so callers must check the result.
    for (const Name known :
         {Name{"escape", HostKey::Escape}, Name{"enter", HostKey::Enter}, Name{"space", HostKey::Space},
          Name{"n", HostKey::N}, Name{"up", HostKey::Up}, Name{"down", HostKey::Down},
          Name{"left", HostKey::Left}, Name{"right", HostKey::Right}}) {
        if (name == known.word) {
            key = known.key;
            return true;
        }
    }
    return false;
}

std::optional<std::pair<float, float>> KeyControl::target(const HostKey key) {
    if (Scene::layerList.empty()) {
        return std::nullopt;
    }
    LayerBase* const top = Scene::layerList.back();
    const bool main = key == HostKey::Enter || key == HostKey::Space;
    // Only Escape acts on a game in play; Enter and Space find no target there.
    if (top->getType() == Game::TYPE && key == HostKey::Escape &&
        static_cast<Game*>(top)->getState() == Game::STATE_PLAYING) {
        const auto* const frame = static_cast<Box*>(top->getChild(Box::TYPE));
        return frame == nullptr ? std::nullopt : at(frame->getPauseButton());
    }
    if (top->getType() == Pause::TYPE && (main || key == HostKey::Escape)) {
        return at(static_cast<Pause*>(top)->getResumeButton());
    }
    if (top->getType() == Note::TYPE && (main || key == HostKey::Escape)) {
        return at(static_cast<Note*>(top)->getCloseButton());
    }
    // Escape is not taken here, so it gives no tap on an Over.
    if (const auto* const over = dynamic_cast<Over*>(top); over != nullptr && main) {
        return at(over->getExitButton());
    }
    if (top->getType() == Menu::TYPE && (main || key == HostKey::N)) {
        for (const GameButton* const button : static_cast<Menu*>(top)->currentButtons()) {
            if (button->getID() == 1) {
                return std::make_pair(button->getX(), button->getY());
            }
        }
    }
    return std::nullopt;
}

void KeyControl::press(const HostKey key) {
    // The lift comes before target is asked, since the Ended may change which layer is on top.
    lift();
    held_ = target(key);
    if (held_) {
        touch(engine::TouchPhase::Began, *held_);
    }
}

void KeyControl::beforeFrame() {
    lift();
}

void KeyControl::lift() {
    if (held_) {
        // Ends at the stored point: a fresh target could differ if the screen changed since the
        // press.
        touch(engine::TouchPhase::Ended, *held_);
        held_.reset();
    }
}
