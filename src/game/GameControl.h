// The box fragments bounce in, and the reflection of a moving point at a wall or the floor. The loading
// step of each level sets the box before any fragment exists.
#pragma once

class GameControl {
public:
    GameControl() = delete;

    static void init();
    static void setBox(int up, int down, int left, int right, int ground);
    // The lamp of the first frame on the stack, when there is one.
    static void OnLed();
    static void OnFlashLed();

    // Each applies when the point (x, y), flying in direction `angle` (degrees), is at or beyond `line`:
    // it then returns true with the correction (dx, dy) that puts the point back on the line along its
    // flight, and the turn da that mirrors the direction. Otherwise it returns false and leaves the
    // outputs alone.
    static bool leftBounce(float x, float y, float angle, float line, float& dx, float& dy, float& da);
    static bool rightBounce(float x, float y, float angle, float line, float& dx, float& dy, float& da);
    static bool downBounce(float x, float y, float angle, float line, float& dx, float& dy, float& da);

    static int BOX_UP;
    static int BOX_DOWN;
    static int BOX_LEFT;
    static int BOX_RIGHT;
    static int GROUND;
};
