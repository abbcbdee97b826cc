// Hands a sensor to every object of the round and every event of the level, then deletes it.
#pragma once

class SensorBase;

class SensorControl {
public:
    SensorControl() = delete;

    // Takes ownership of a sensor made with new. Who receives it is fixed when the call starts.
    static void activeSencor(SensorBase* sensor);
};
