// The level's target: asked by the round whether the score has reached it, at most once a second.
#pragma once

#include "game/EventBase.h"

class WinEventPop : public EventBase {
public:
    static constexpr int TYPE = 60;

    void draw() override {}
    void updata() override {}
    // False when asked less than a second after the last time.
    bool acceptEvent() override;
    int getType() override { return TYPE; }
    virtual void init(int levelNumber);

    // The score that clears a level (from 1), counted since level 1.
    static int getTarget(int levelNumber);
    int getTarget() const { return target; }

private:
    int level = 0;
    int target = 0;
    float lastCheck = 0.0f;
};
