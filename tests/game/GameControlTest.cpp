#include "game/GameControl.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using Bounce = bool (*)(float, float, float, float, float&, float&, float&);

// What a wall or the floor does to a point (x, y) flying at `angle` against `line`.
struct BounceCase {
    const char* name;
    Bounce bounce;
    float x, y, angle, line;
    bool applies;
    float dx, dy, da;
};

// Outputs a bounce that does not apply must leave alone.
constexpr float kUntouched = 777.0f;

TEST(GameControlTest, BouncesPutThePointBackOnTheLineAndMirrorTheDirection) {
    const BounceCase cases[] = {
        {"left wall, flying up-left", GameControl::leftBounce, 30, 500, 120, 40, true, 10, -17.320508f, -60},
        {"left wall, flying down-left", GameControl::leftBounce, 30, 500, 210, 40, true, 10, 5.773503f, -240},
        {"left wall, exactly on it", GameControl::leftBounce, 40, 500, 120, 40, true, 0, 0, -60},
        {"left wall, short of it", GameControl::leftBounce, 50, 500, 120, 40, false, kUntouched, kUntouched,
         kUntouched},
        {"right wall, flying up-right", GameControl::rightBounce, 610, 500, 60, 600, true, -10, -17.320508f,
         60},
        {"right wall, short of it", GameControl::rightBounce, 590, 500, 60, 600, false, kUntouched,
         kUntouched, kUntouched},
        {"floor", GameControl::downBounce, 200, 150, 60, 160, true, 5.773503f, 10, -120},
        {"floor, short of it", GameControl::downBounce, 200, 170, 60, 160, false, kUntouched, kUntouched,
         kUntouched},
        // One degree off parallel is still reflected along the flight, however far that reaches.
        {"left wall, one degree off vertical", GameControl::leftBounce, 30, 500, 89, 40, true, 10, 572.900f,
         2},
        // Parallel to the line: no way back along the flight, so straight back onto the line.
        {"floor, flying right along it", GameControl::downBounce, 200, 150, 0, 160, true, 0, 10, 0},
        {"floor, flying left along it", GameControl::downBounce, 200, 150, 180, 160, true, 0, 10, -360},
        {"floor, flying left along it, negative angle", GameControl::downBounce, 200, 150, -180, 160, true, 0,
         10, 360},
        {"left wall, flying straight up", GameControl::leftBounce, 30, 500, 90, 40, true, 10, 0, 0},
        {"left wall, flying straight down", GameControl::leftBounce, 30, 500, 270, 40, true, 10, 0, -360},
        {"right wall, flying straight up", GameControl::rightBounce, 610, 500, 90, 600, true, -10, 0, 0},
        {"right wall, flying straight down", GameControl::rightBounce, 610, 500, -90, 600, true, -10, 0, 360},
    };
    for (const BounceCase& c : cases) {
        SCOPED_TRACE(c.name);
        float dx = kUntouched;
        float dy = kUntouched;
        float da = kUntouched;
        EXPECT_EQ(c.bounce(c.x, c.y, c.angle, c.line, dx, dy, da), c.applies);
        ASSERT_TRUE(std::isfinite(dx) && std::isfinite(dy) && std::isfinite(da));
        EXPECT_NEAR(dx, c.dx, 1e-3f);
        EXPECT_NEAR(dy, c.dy, 1e-2f);
        EXPECT_FLOAT_EQ(da, c.da);
    }
}

}  // namespace
