// A block popping: it throws ten fragments with a sound as it starts, and when its motion has played
// through it leaves its cell and is removed. Nothing can interrupt it. Built by PopBubble.
#pragma once

#include "game/BlockAction.h"

class DeadActionPop : public BlockAction {
public:
    static constexpr int TYPE = 3;
    static constexpr int FRAGMENTS = 10;

    DeadActionPop(GameObjBase* owner, FSprite* sprite) : BlockAction(owner, sprite) {}

    void draw() override { drawSprite(); }
    void updata() override;
    void starting(std::string motion, ACTION_DATA data) override;
    void overing() override;
    int getType() override { return TYPE; }
    bool isEnableChange(int) override { return false; }
};
