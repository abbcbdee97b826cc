#include "game/SplashActionPiece.h"

#include <algorithm>
#include <cmath>

#include "data/SystemTime.h"
#include "data/Util.h"
#include "game/FuritPiece.h"
#include "game/GameControl.h"
#include "game/GameObjBase.h"

void SplashActionPiece::starting(const std::string motion, ACTION_DATA) {
    setSpriteMotion(motion);
    // 0-127 degrees: more fragments start off to the right than to the left, and none downwards.
    owner->runAngle = static_cast<float>(Util::getRandom(0, 128));
    fallSpeed = 0.0f;
    spin = static_cast<float>(Util::getRandom(-10, 10));
}

void SplashActionPiece::updata() {
    updataSprite();
    const float dt = SystemTime::deltaTime;
    const float a = owner->runAngle;
    float v = owner->getSpeed();
    const double rad = static_cast<double>(a) * 3.1415926 / 180.0;

    const float x1 = owner->x + static_cast<float>(std::cos(rad) * v * dt);
    // The gravity gathered so far acts now; what this frame adds first acts in the next one.
    const float g = fallSpeed;
    const float y1 = owner->y + static_cast<float>(std::sin(rad) * v * dt) - g * dt;
    fallSpeed = g + GRAVITY * dt;

    // When several lines are crossed at once, the last test wins; the next frame deals with the others.
    float dx = 0.0f;
    float dy = 0.0f;
    float da = 0.0f;
    GameControl::leftBounce(x1, y1, a, static_cast<float>(GameControl::BOX_LEFT), dx, dy, da);
    GameControl::rightBounce(x1, y1, a, static_cast<float>(GameControl::BOX_RIGHT), dx, dy, da);
    if (GameControl::downBounce(x1, y1, a, static_cast<float>(GameControl::GROUND), dx, dy, da)) {
        v -= std::max(0.4f * v, 30.0f);
        owner->setSpeed(v);
        fallSpeed = 0.0f;
    }

    owner->x = x1 + dx;
    owner->y = y1 + dy;
    owner->runAngle = a + da;
    owner->angle += spin;

    // It rests only on the floor with no speed left; with speed left the next frame bounces it again.
    if (owner->y <= static_cast<float>(GameControl::GROUND) && v <= 0.0f) {
        owner->changeAction(FuritPiece::REST);
        owner->y = static_cast<float>(GameControl::GROUND);
    }
}
