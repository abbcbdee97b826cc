// Playing a sprite the way a screen does, for the content tests: choose a motion, advance it, draw it at a
// point, and count how long a motion plays.
#pragma once

#include <GLES2/gl2.h>

#include "graphics/GraphicsGL.h"
#include "sprite/FSprite.h"

namespace spriteplay {

inline void clear(float r = 0, float g = 0, float b = 0) {
    glClearColor(r, g, b, 1);
    GraphicsGL::flush();
    glClear(GL_COLOR_BUFFER_BIT);
}

// Plays `motion` to `frame` and draws the sprite with its origin at (x, y).
inline void drawAt(FSprite* sprite, const char* motion, int frame, int x, int y) {
    sprite->setMotion(motion);
    for (int i = 0; i < frame; ++i) {
        sprite->nextFrame();
    }
    sprite->setX(static_cast<float>(x));
    sprite->setY(static_cast<float>(y));
    sprite->draw();
}

// The frames a motion shows before it is over; `limit` when it never ends.
inline int length(FSprite* sprite, const char* motion, int limit = 1000) {
    sprite->setMotion(motion);
    int frames = 1;
    while (!sprite->isOver() && frames < limit) {
        sprite->nextFrame();
        ++frames;
    }
    return frames;
}

}  // namespace spriteplay
