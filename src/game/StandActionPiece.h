// A fragment resting on the floor for a few seconds before it fades. Too many fragments on the board make
// a fragment that comes to rest fade at once. Built by FuritPiece.
#pragma once

#include "game/Action.h"

class StandActionPiece : public Action {
public:
    static constexpr int TYPE = 1;
    // More fragments than this in the registry and a fragment coming to rest fades at once.
    static constexpr int MAX_RESTING = 19;

    StandActionPiece(GameObjBase* owner, FSprite* sprite) : Action(owner, sprite) {}

    void draw() override { drawSprite(); }
    void updata() override;
    void starting(std::string motion, ACTION_DATA data) override;
    void overing() override;
    int getType() override { return TYPE; }
    bool isEnableChange(int) override { return true; }

private:
    // Milliseconds of SystemTime::curSystemTime().
    int startTime = 0;
    int lifetime = 0;
};
