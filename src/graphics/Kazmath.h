// Matrix product, rotation and point transform on raw column-major 4x4 float arrays (radians). The renderer
// multiplies with it on every draw call; GLMatrix and the collision shapes use the rest.
#pragma once

namespace Kazmath {

// out = a x b: element (r, c) = sum over k of a(r, k) * b(k, c). Everything is read before out is
// written, so out may be a or b; callers accumulate in place.
void kmMat4Multiply(float* out, const float* a, const float* b);
// Ry(ay) * Rx(ax) * Rz(az).
void kmMat4RotationYXZ(float* m, float ax, float ay, float az);
// The point (v[0], v[1], v[2], 1) transformed by m, w dropped; out may be v.
void kmVec3Mat4Multiply(float* out, const float* v, const float* m);
void kmVec3Mat4Multiply(float& x, float& y, float& z, const float* m);
void copyMatrix(const float* src, float* dst);

}  // namespace Kazmath
