// The no-move test of a level: true when the board has no group of two left, asked at most once a second.
#pragma once

#include "game/EventBase.h"

class OverEventPop : public EventBase {
public:
    static constexpr int TYPE = 90;

    void draw() override {}
    void updata() override {}
    // False when asked less than a second after the last time; true when there is no board at all.
    bool acceptEvent() override;
    int getType() override { return TYPE; }
    virtual void init() {}

private:
    float lastCheck = 0.0f;
};
