/*
 * Computes matrix products, a rotation matrix and point transforms on plain float arrays, with
 * element (row r, column c) at index 4 * c + r. Nothing is kept between calls and no pointer or
 * length is checked: a matrix must hold 16 floats, a vector three.
 */
#include "graphics/Kazmath.h"

#include <cmath>
#include <cstring>

namespace Kazmath {

void kmMat4Multiply(float* out, const float* a, const float* b) {
    float product[16];
    for (int c = 0; c < 4; ++c) {
        const float* const bc = b + 4 * c;
        for (int r = 0; r < 4; ++r) {
            product[4 * c + r] = a[r] * bc[0] + a[4 + r] * bc[1] + a[8 + r] * bc[2] + a[12 + r] * bc[3];
        }
    }
    // Writing into out inside the loops would spoil a call with out equal to a, since each column
    // of the product reads all of a.
    std::memcpy(out, product, sizeof(product));
}

void kmMat4RotationYXZ(float* m, const float ax, const float ay, const float az) {
    const float sA = std::sin(ax);
    const float cA = std::cos(ax);
    const float sB = std::sin(ay);
    const float cB = std::cos(ay);
    const float sC = std::sin(az);
    const float cC = std::cos(az);

    // With ax = ay = 0, m[0] = cC, m[1] = sC and m[4] = -sC: a plain turn about z.
    m[0] = cB * cC + sA * sB * sC;
    m[1] = cA * sC;
    m[2] = cB * sA * sC - sB * cC;
    m[3] = 0.0f;

    m[4] = sA * sB * cC - cB * sC;
    m[5] = cA * cC;
    m[6] = sA * cB * cC + sB * sC;
    m[7] = 0.0f;

    m[8] = cA * sB;
    m[9] = -sA;
    m[10] = cA * cB;
    m[11] = 0.0f;

    m[12] = 0.0f;
    m[13] = 0.0f;
    m[14] = 0.0f;
    m[15] = 1.0f;
}

void kmVec3Mat4Multiply(float* out, const float* v, const float* m) {
    float x = v[0];
    float y = v[1];
    float z = v[2];
    kmVec3Mat4Multiply(x, y, z, m);
    out[0] = x;
    out[1] = y;
    out[2] = z;
}

void kmVec3Mat4Multiply(float& x, float& y, float& z, const float* m) {
    // Saved first, because x is overwritten before the y and z rows use it.
    const float px = x;
    const float py = y;
    const float pz = z;
    x = m[0] * px + m[4] * py + m[8] * pz + m[12];
    y = m[1] * px + m[5] * py + m[9] * pz + m[13];
    z = m[2] * px + m[6] * py + m[10] * pz + m[14];
}

void copyMatrix(const float* src, float* dst) {
    std::memcpy(dst, src, 16 * sizeof(float));
}

}  // namespace Kazmath
