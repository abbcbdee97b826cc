// The idle hint: five seconds after the last tap, the blocks of one group that can still pop flash, and
// again every five seconds while nobody taps.
#pragma once

#include "game/EventBase.h"

class TipsEvent : public EventBase {
public:
    static constexpr int TYPE = 2;

    void draw() override {}
    void updata() override;
    bool acceptEvent() override { return false; }
    int getType() override { return TYPE; }
    void touchDown(float x, float y) override;
    virtual void init() {}

private:
    // stime() of the last tap; the clock's origin until then.
    float lastTouch = 0.0f;
};
