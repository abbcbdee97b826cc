// The creation record a new object's init() reads; each kind uses only the fields it needs.
#pragma once

#include <string>

struct INIT_OBJ_DATA {
    int x = 0;
    int y = 0;
    int z = 0;
    int width = 0;
    int height = 0;
    int row = 0;
    int col = 0;
    // The sprite kind of a fragment.
    int spriteID = 0;
    int color = 0;
    // Degrees.
    int angle = 0;
    float speed = 0.0f;
    float scale = 0.0f;
    // The motion a fragment's actions play.
    std::string motion;
};
