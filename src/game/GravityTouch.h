// A layer of the round that makes the blocks shy away from a finger held on the board: blocks near the
// finger get a display offset away from it, which they let go of by themselves once the push stops.
#pragma once

#include "scene/LayerBase.h"

class GravityTouch : public LayerBase {
public:
    static constexpr int TYPE = 39;
    // How near a block's centre the finger must be for the hold to count.
    static constexpr int TOUCH_RADIUS = 45;
    // Blocks this far from the finger or further are not pushed.
    static constexpr int PUSH_RADIUS = 500;
    // The strongest push, in units of display offset, and how fast the hold builds it (per second).
    static constexpr float MAX_FORCE = 25.0f;
    static constexpr float FORCE_RATE = 500.0f;

    void init() override;
    void draw() override {}
    void updata(int arg) override;
    void touchDown(float x, float y) override;
    void touchUp(float x, float y) override;
    void touchMove(float x, float y) override;
    int getType() override { return TYPE; }

    // Whether a block's centre lies near the finger.
    bool isTouchChip() const;
    // Sets the display offset of every block near (px, py), stronger the nearer it is.
    void push(float px, float py);

private:
    float pointX = 0.0f;
    float pointY = 0.0f;
    float force = 0.0f;
    // SystemTime::stime() seconds since when the finger has rested on a block.
    float pressStart = 0.0f;
    bool pressed = false;
};
