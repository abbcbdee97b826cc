// A fragment's flight: thrown from a popping block, it falls under gravity, bounces off the walls and the
// floor of the board's box and, once it has no speed left on the floor, comes to rest. Built by FuritPiece.
#pragma once

#include "game/Action.h"

class SplashActionPiece : public Action {
public:
    static constexpr int TYPE = 26;
    // Units per second squared, downwards.
    static constexpr float GRAVITY = 800.0f;

    SplashActionPiece(GameObjBase* owner, FSprite* sprite) : Action(owner, sprite) {}

    void draw() override { drawSprite(); }
    void updata() override;
    void starting(std::string motion, ACTION_DATA data) override;
    void overing() override {}
    int getType() override { return TYPE; }
    bool isEnableChange(int) override { return true; }

private:
    // Units per second, downwards; gathered by gravity and lost at every floor contact.
    float fallSpeed = 0.0f;
    // Degrees of sprite turn per update.
    float spin = 0.0f;
};
