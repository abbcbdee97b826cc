// The transition panel every change of screen goes through: it freezes the layer stack, closes over the old
// screen, swaps the screens while hidden, opens over the new one and removes itself. AB(null) only plays.
#pragma once

#include "scene/LayerBase.h"

class FSprite;

class AB : public LayerBase {
public:
    static constexpr int TYPE = 36;

    // Adds `next` (may be null) over whatever is on the stack.
    explicit AB(LayerBase* next);
    // Removes `prev` and adds `next`; either may be null.
    AB(LayerBase* prev, LayerBase* next);
    // A next screen that never reached the stack is still the panel's to delete.
    ~AB() override;

    void init() override;
    // Works from its draw, since the stack is frozen while it plays.
    void draw() override;
    void updata(int) override {}
    void touchDown(float, float) override {}
    void touchUp(float, float) override {}
    void touchMove(float, float) override {}
    int getType() override { return TYPE; }

private:
    FSprite* panel = nullptr;
    LayerBase* prevLayer = nullptr;
    LayerBase* nextLayer = nullptr;
};
