/*
 * Dot product and in-place scaling to unit length: (3, 4) becomes (0.6, 0.8).
 */
#include "graphics/Vec2.h"

#include <cmath>

float Vec2::dot(const Vec2* o) const {
    return x * o->x + y * o->y;
}

void Vec2::normalize() {
    const float length = std::sqrt(x * x + y * y);
    if (length == 0.0f) {
        return;
    }
    x /= length;
    y /= length;
}
