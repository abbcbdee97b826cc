// One rule of a level that lives outside the board: the score, the target, the no-move test, the idle
// hint. Each concrete event adds its own init() with its own arguments.
#pragma once

#include "game/SensorListener.h"

class EventBase : public SensorListener {
public:
    int getSensor(SensorBase&) override { return 0; }
    ~EventBase() override = default;
    virtual void draw() = 0;
    // Once per frame while the round runs.
    virtual void updata() = 0;
    // Whether the event's condition holds now.
    virtual bool acceptEvent() = 0;
    // Unique among the registered events.
    virtual int getType() = 0;
    virtual void touchDown(float, float) {}
    virtual void touchUp(float, float) {}
    virtual void touchMove(float, float) {}
};
