/*
 * Shifts an object's position, either by a given offset or by one frame's step towards a point.
 */
#include "game/ObjBase.h"

#include <cmath>

#include "data/SystemTime.h"

void ObjBase::move(const float dx, const float dy) {
    x += dx;
    y += dy;
}

bool ObjBase::isCanMove(const int tx, const int ty) {
    const float step = getSpeed() * SystemTime::deltaTime;
    const float dx = static_cast<float>(tx) - x;
    const float dy = static_cast<float>(ty) - y;
    if (step >= std::fabs(dx) && step >= std::fabs(dy)) {
        move(dx, dy);
        return false;
    }
    // Some axis is still further off than step, so with step at least 0 the divisor d is not zero.
    const float d = std::sqrt(dx * dx + dy * dy);
    move(dx / d * step, dy / d * step);
    return true;
}
