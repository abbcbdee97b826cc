/*
 * Stateless arithmetic on glvector values: operands come in by value and a new vector or number
 * goes back, so calls can be nested freely.
 */
#include "graphics/GLMatrixMath.h"

#include <cmath>

namespace GLMatrixMath {

bool vectorsAreEqual(const glvector a, const glvector b) {
    return a.x == b.x && a.y == b.y && a.z == b.z;
}

float vectorLength(const glvector v) {
    return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
}

glvector vectorNormalize(const glvector v) {
    const float length = vectorLength(v);
    // 0 / 0 would turn the components into NaN.
    if (length == 0.0f) {
        return v;
    }
    return {v.x / length, v.y / length, v.z / length};
}

glvector vectorNegate(const glvector v) {
    return {-v.x, -v.y, -v.z};
}

glvector vectorDifference(const glvector a, const glvector b) {
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}

glvector vectorScaleUniform(const glvector v, const float s) {
    return {s * v.x, s * v.y, s * v.z};
}

// Operand order matters: (1,0,0) with (0,1,0) gives (0,0,1), swapped it gives (0,0,-1).
glvector vectorCross(const glvector a, const glvector b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

}  // namespace GLMatrixMath
