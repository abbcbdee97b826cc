// A scene object of a round: drawn, updated once per frame by ObjControl, and able to walk towards a
// point. Objects are not layers and get no touches; the board looks them up instead.
#pragma once

#include "game/ObjAttrib.h"
#include "game/SensorListener.h"

class ObjBase : public SensorListener, public ObjAttrib {
public:
    int getSensor(SensorBase&) override { return 0; }
    ~ObjBase() override = default;
    virtual void draw() = 0;
    virtual void updata(int arg) = 0;
    // 5 block, 11 fragment, 18 cell.
    virtual int getType() = 0;
    virtual void touchDown(float, float) {}
    virtual void touchUp(float, float) {}
    virtual void touchMove(float, float) {}
    // At rest, as far as the end-of-level test is concerned.
    virtual bool isStop() { return false; }

    void move(float dx, float dy);
    // One step of `speed` x the frame time towards (tx, ty); false once the point is reached exactly.
    // Arrival is judged per axis, not by distance, so the last step lands on the point.
    bool isCanMove(int tx, int ty);
};
