// A score gain, sent when a block pops and when the level's bonus is paid; the score event adds it up.
#pragma once

#include "game/SensorBase.h"

class ScoreSensor : public SensorBase {
public:
    static constexpr int TYPE = 2;

    ScoreSensor(int x, int y, int score) : score(score), x(x), y(y) {}
    int getType() override { return TYPE; }

    int score = 0;
    // Where the gain came from, on screen.
    int x = 0;
    int y = 0;
};
