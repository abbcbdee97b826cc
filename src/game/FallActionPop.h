// A block travelling to its cell, down a column or sideways when a column closes. It stands again on
// arrival, with a landing sound when nothing is left to fall into. Built by PopBubble.
#pragma once

#include "game/BlockAction.h"

class FallActionPop : public BlockAction {
public:
    static constexpr int TYPE = 31;

    FallActionPop(GameObjBase* owner, FSprite* sprite) : BlockAction(owner, sprite) {}

    void draw() override { drawSprite(); }
    void updata() override;
    void starting(std::string motion, ACTION_DATA data) override;
    void overing() override;
    int getType() override { return TYPE; }
    bool isEnableChange(int) override { return true; }
};
