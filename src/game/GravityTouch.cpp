#include "game/GravityTouch.h"

#include <algorithm>

#include "data/SystemTime.h"
#include "data/Util.h"
#include "game/GameObjBase.h"
#include "game/ObjControl.h"
#include "game/PopBubble.h"

void GravityTouch::init() {
    force = 0.0f;
    pressStart = SystemTime::stime();
    pressed = false;
}

void GravityTouch::touchDown(const float x, const float y) {
    pointX = x;
    pointY = y;
    pressStart = SystemTime::stime();
    pressed = true;
}

void GravityTouch::touchMove(const float x, const float y) {
    pointX = x;
    pointY = y;
}

void GravityTouch::touchUp(const float x, const float y) {
    pointX = x;
    pointY = y;
    pressed = false;
}

void GravityTouch::updata(int) {
    const float now = SystemTime::stime();
    // The hold only counts while the finger rests on a block.
    if (!isTouchChip()) {
        pressStart = now;
        return;
    }
    if (pressed) {
        force = (now - pressStart) * FORCE_RATE;
        push(pointX, pointY);
    }
}

bool GravityTouch::isTouchChip() const {
    const std::vector<GameObjBase*> near =
        ObjControl::getGameList(static_cast<int>(pointX), static_cast<int>(pointY), TOUCH_RADIUS);
    return std::any_of(near.begin(), near.end(),
                       [](GameObjBase* const obj) { return obj->getType() == PopBubble::TYPE; });
}

void GravityTouch::push(const float px, const float py) {
    force = std::min(force, MAX_FORCE);
    for (GameObjBase* const obj :
         ObjControl::getGameList(static_cast<int>(px), static_cast<int>(py), PUSH_RADIUS)) {
        if (obj->getType() != PopBubble::TYPE) {
            continue;
        }
        const float a = Util::getAngle(px, py, obj->x, obj->y);
        const float length = Util::getLength(px, py, obj->x, obj->y);
        // The query reaches one unit past the radius; a block there would be pulled towards the finger.
        const float m = std::max(0.0f, (1.0f - length / static_cast<float>(PUSH_RADIUS)) * force);
        // Set, not added: the block halves it again in its own update, so it springs back once the push
        // stops.
        obj->gravityX = 0.0f;
        obj->gravityY = 0.0f;
        Util::getAngleMove(obj->gravityX, obj->gravityY, a, m);
    }
}
