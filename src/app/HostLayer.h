// The one engine layer of the game: its drawing pass is the game's frame (update, draw, clock) and its
// touches feed the layer stack. Made by GameApplication at launch; lives until the process ends.
#pragma once

#include <vector>

#include "engine/Node.h"

class KeyBoard;

class HostLayer : public engine::TouchLayer {
public:
    // The text-entry layer, a child of the host layer that it draws itself; it lives as long as the host.
    static KeyBoard* keyBoard;
    // How long the last frame's two halves took, in seconds of the steady clock: the layer stack's update
    // and its drawing into the renderer's batches (the host's loop flushes them and times that apart; the
    // GL work they queue may still be running). For the host's frame log.
    struct Phases {
        double update = 0.0;
        double draw = 0.0;
    };
    static const Phases& lastPhases() { return phases; }
    // The class name of the topmost layer on the stack ("" when it is empty), for the frame log.
    static const char* topScreen();

    // A new engine scene holding one host layer, or an empty scene when the layer cannot be created.
    static engine::Stage* scene();
    static HostLayer* create();

    bool init() override;

    // The game's part of the frame: update, draw, clock. Replaces the engine's drawing of this layer and
    // of its children; the host's loop clears before it and flushes after it.
    void visit() override;

    void touchesBegan(const std::vector<engine::Touch>& touches) override;
    void touchesMoved(const std::vector<engine::Touch>& touches) override;
    void touchesEnded(const std::vector<engine::Touch>& touches) override;

private:
    static Phases phases;
};
