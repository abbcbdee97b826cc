// Whatever can be offered a sensor: every object on the board and every event of a level.
#pragma once

class SensorBase;

class SensorListener {
public:
    virtual ~SensorListener() = default;
    // The result is ignored by every caller.
    virtual int getSensor(SensorBase& sensor) = 0;
};
