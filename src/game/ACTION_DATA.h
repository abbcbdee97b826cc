// The parameters a change of action hands to the new action's starting(). Every change of the game passes
// a default record and no action reads it; it stays so that an action with parameters needs no new call.
#pragma once

#include <vector>

struct ACTION_DATA {
    int type = 0;
    int value = 0;
    float x = 0.0f;
    float y = 0.0f;
    std::vector<int> ints;
    std::vector<float> floats;
};
