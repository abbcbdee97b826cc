// Something that happened on the board, handed to every listener by SensorControl; told apart by type.
#pragma once

class SensorBase {
public:
    virtual ~SensorBase() = default;
    virtual int getType() = 0;
};
