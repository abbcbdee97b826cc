// The colour multipliers and blend mode handed down a sprite draw, always by value so that a draw
// allocates nothing. FSprite keeps one; every placement multiplies its own values into a copy.
#pragma once

struct SP_PROPERTY {
    float red = 1.0f;
    float green = 1.0f;
    float blue = 1.0f;
    float alpha = 1.0f;
    int unused[6] = {};
    // 0 means that no blend has been chosen yet, so the outermost non-zero blend on the way down wins.
    int blend = 0;
};
