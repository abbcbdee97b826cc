// A fragment fading out: its opacity drops by a tenth per update, then the fragment is removed. Nothing can
// interrupt it. Built by FuritPiece.
#pragma once

#include "game/Action.h"

class DeadActionPiece : public Action {
public:
    static constexpr int TYPE = 3;

    DeadActionPiece(GameObjBase* owner, FSprite* sprite) : Action(owner, sprite) {}

    // Drawn without the display offset, at the fade's opacity.
    void draw() override;
    void updata() override;
    void starting(std::string motion, ACTION_DATA data) override;
    void overing() override;
    int getType() override { return TYPE; }
    bool isEnableChange(int) override { return false; }

    float getAlpha() const { return alpha; }

private:
    float alpha = 1.0f;
};
