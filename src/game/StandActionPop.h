// A block at rest in its cell. When the board gives it another cell it takes a first step there and
// turns into a fall. Built by PopBubble.
#pragma once

#include "game/BlockAction.h"

class StandActionPop : public BlockAction {
public:
    static constexpr int TYPE = 1;

    StandActionPop(GameObjBase* owner, FSprite* sprite) : BlockAction(owner, sprite) {}

    void draw() override { drawSprite(); }
    void updata() override;
    void starting(std::string motion, ACTION_DATA data) override;
    void overing() override;
    int getType() override { return TYPE; }
    bool isEnableChange(int) override { return true; }
};
