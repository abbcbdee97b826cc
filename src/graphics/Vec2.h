// A two-float vector: the vertices and edge normals of the collision polygons.
#pragma once

struct Vec2 {
    Vec2() = default;
    Vec2(float x, float y) : x(x), y(y) {}

    float dot(const Vec2* o) const;
    // A zero vector stays (0, 0) instead of turning into NaNs: as the normal of a zero edge it then
    // projects everything to 0 and separates nothing.
    void normalize();

    float x = 0.0f;
    float y = 0.0f;
};
