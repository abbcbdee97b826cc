/*
 * Builds translation, scale, rotation, orthographic and look-at matrices in mat. The first three
 * turn a neutral argument into populateIdentity() and otherwise clear isIdentity; the last two
 * start from populateZero(), which clears it for them.
 */
#include "graphics/GLMatrix.h"

#include "graphics/GLMatrixMath.h"
#include "graphics/Kazmath.h"

void GLMatrix::populateFromTranslation(const glvector t) {
    populateIdentity();
    if (GLMatrixMath::vectorsAreEqual(t, glvector{})) {
        return;
    }
    mat[12] = t.x;
    mat[13] = t.y;
    mat[14] = t.z;
    // With the flag left set, the next populateIdentity() would return early and keep this
    // translation.
    isIdentity = false;
}

void GLMatrix::populateFromScale(const glvector s) {
    populateIdentity();
    if (GLMatrixMath::vectorsAreEqual(s, glvector{1.0f, 1.0f, 1.0f})) {
        return;
    }
    mat[0] = s.x;
    mat[5] = s.y;
    mat[10] = s.z;
    isIdentity = false;
}

void GLMatrix::populateFromRotation(const glvector r) {
    if (GLMatrixMath::vectorsAreEqual(r, glvector{})) {
        populateIdentity();
        return;
    }
    const glvector radians = GLMatrixMath::vectorScaleUniform(r, DEGREES_TO_RADIANS);
    Kazmath::kmMat4RotationYXZ(mat, radians.x, radians.y, radians.z);
    isIdentity = false;
}

void GLMatrix::populateOrthoFromFrustum(const float left, const float right, const float bottom,
                                        const float top, const float near, const float far) {
    populateZero();
    // Maps left..right to -1..1: for 0 and 480, x = 120 gives 120 * 2 / 480 - 1 = -0.5. The two
    // bounds of each pair must differ, as their difference is a divisor.
    mat[0] = 2.0f / (right - left);
    mat[5] = 2.0f / (top - bottom);
    mat[10] = -2.0f / (far - near);
    mat[12] = -(right + left) / (right - left);
    mat[13] = -(top + bottom) / (top - bottom);
    mat[14] = -(far + near) / (far - near);
    mat[15] = 1.0f;
}

void GLMatrix::populateToLookAt(const glvector target, const glvector eye, const glvector up) {
    using namespace GLMatrixMath;
    const glvector f = vectorNormalize(vectorDifference(target, eye));
    // up must not be parallel to the viewing direction, or this cross product is zero and has no
    // direction.
    const glvector s = vectorNormalize(vectorCross(f, up));
    // Already of unit length, since s and f are perpendicular unit vectors.
    const glvector u = vectorCross(s, f);

    // s, u and -f are the rows of the rotation.
    populateZero();
    mat[0] = s.x;
    mat[4] = s.y;
    mat[8] = s.z;
    mat[1] = u.x;
    mat[5] = u.y;
    mat[9] = u.z;
    mat[2] = -f.x;
    mat[6] = -f.y;
    mat[10] = -f.z;
    mat[15] = 1.0f;

    // Then the translation by -eye, applied first.
    for (int r = 0; r < 4; ++r) {
        // For r = 3 the three factors are zero, so mat[15] stays 1.
        mat[12 + r] += -eye.x * mat[r] - eye.y * mat[4 + r] - eye.z * mat[8 + r];
    }
}

void GLMatrix::copyMatrix(const float* src, float* dst) {
    Kazmath::copyMatrix(src, dst);
}
