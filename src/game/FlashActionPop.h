// The idle hint on a block: it plays its flash once and stands again, unless its cell changes meanwhile,
// in which case it falls at once. Built by PopBubble.
#pragma once

#include "game/BlockAction.h"

class FlashActionPop : public BlockAction {
public:
    static constexpr int TYPE = 9;

    FlashActionPop(GameObjBase* owner, FSprite* sprite) : BlockAction(owner, sprite) {}

    void draw() override { drawSprite(); }
    void updata() override;
    void starting(std::string motion, ACTION_DATA data) override;
    void overing() override;
    int getType() override { return TYPE; }
    bool isEnableChange(int) override { return true; }
};
