// A 4x4 float matrix in OpenGL's column-major order, with the few ways of filling it that a 2-D game with
// an orthographic camera needs. Used by the renderer, the sprite runtime and the collision shapes.
#pragma once

#include <cstring>

// Three floats, passed by value; angles in degrees where a rotation is meant.
struct glvector {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
};

class GLMatrix {
public:
    // Holds the identity with the flag clear, so the first populateIdentity() copies it again. Defined here,
    // as the two below, because every sprite drawn makes and resets matrices.
    GLMatrix() = default;

    void populateZero() {
        std::memset(mat, 0, sizeof mat);
        isIdentity = false;
    }
    // Skips the copy when the flag says the matrix already is the identity. Multiplying into `mat` does not
    // clear the flag, so a matrix that was multiplied into is reset with populateZero() first.
    void populateIdentity() {
        if (isIdentity) {
            return;
        }
        std::memcpy(mat, IDENTITY, sizeof mat);
        isIdentity = true;
    }
    void populateFromTranslation(glvector t);
    void populateFromScale(glvector s);
    // Degrees about x, y and z, applied as Ry * Rx * Rz.
    void populateFromRotation(glvector r);
    void populateOrthoFromFrustum(float left, float right, float bottom, float top, float near, float far);
    // Note the order: the point looked at comes before the eye.
    void populateToLookAt(glvector target, glvector eye, glvector up);

    static void copyMatrix(const float* src, float* dst);

    // What populateFromRotation() multiplies degrees by; the sprite runtime turns with the same factor.
    static constexpr float DEGREES_TO_RADIANS = 0.017453292f;

    static constexpr float IDENTITY[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

    // Row r, column c is at index 4c + r; a translation sits in 12, 13 and 14.
    float mat[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    bool isIdentity = false;
};
