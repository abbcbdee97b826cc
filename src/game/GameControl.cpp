#include "game/GameControl.h"

#include <cmath>

#include "widgets/Led.h"

int GameControl::BOX_UP = 0;
int GameControl::BOX_DOWN = 0;
int GameControl::BOX_LEFT = 0;
int GameControl::BOX_RIGHT = 0;
int GameControl::GROUND = 0;

namespace {

constexpr double kPi = 3.1415926;

// With kPi the cosine of 90 degrees is about 2.7e-8, not 0; whole-degree angles come nowhere near this
// otherwise.
constexpr double kParallel = 1e-6;

double toRadians(const float degrees) {
    return static_cast<double>(degrees) * kPi / 180.0;
}

// The wall correction shared by both walls: back onto the line x = line along the flight, direction
// mirrored to 180 - a.
void reflectAtWall(const float x, const float angle, const float line, float& dx, float& dy, float& da) {
    const float d = line - x;
    const float t = 180.0f - angle;
    const double r = toRadians(t);
    const double c = std::cos(r);
    dx = d;
    // Flying parallel to the wall, the way back along the flight never meets it (the quotient would be
    // infinite); the point is put straight back onto the wall instead.
    if (std::fabs(c) < kParallel) {
        dy = 0.0f;
    } else {
        const float along = static_cast<float>(d / c);
        dy = static_cast<float>(-(std::sin(r) * along));
    }
    da = t - angle;
}

}  // namespace

void GameControl::init() {
    // Provisional: the 640 x 960 box. The loading step of every level sets the real one.
    setBox(30, 930, 40, 600, 160);
}

void GameControl::setBox(const int up, const int down, const int left, const int right, const int ground) {
    BOX_UP = up;
    BOX_DOWN = down;
    BOX_LEFT = left;
    BOX_RIGHT = right;
    GROUND = ground;
}

bool GameControl::leftBounce(const float x, const float, const float angle, const float line, float& dx,
                             float& dy, float& da) {
    if (x > line) {
        return false;
    }
    reflectAtWall(x, angle, line, dx, dy, da);
    return true;
}

bool GameControl::rightBounce(const float x, const float, const float angle, const float line, float& dx,
                              float& dy, float& da) {
    if (x < line) {
        return false;
    }
    reflectAtWall(x, angle, line, dx, dy, da);
    return true;
}

bool GameControl::downBounce(const float, const float y, const float angle, const float line, float& dx,
                             float& dy, float& da) {
    if (y > line) {
        return false;
    }
    const float d = line - y;
    const float t = -angle;
    const double r = toRadians(t);
    const double s = std::sin(r);
    // Flying along the floor, the way back along the flight never meets it; the point sank below it by
    // gravity alone, so it is lifted straight back up.
    if (std::fabs(s) < kParallel) {
        dx = 0.0f;
    } else {
        const float along = static_cast<float>(d / s);
        dx = static_cast<float>(-(std::cos(r) * along));
    }
    dy = d;
    da = t - angle;
    return true;
}

void GameControl::OnLed() {
    Led::onFirst();
}

void GameControl::OnFlashLed() {
    Led::onFlashFirst();
}
