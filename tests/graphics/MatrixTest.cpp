/*
 * Checks the matrix and vector helpers by plain arithmetic, with no drawing. Matrices are sixteen
 * floats stored column by column, so a translation sits in elements 12 to 14. The tests fill a
 * GLMatrix through its populate methods or hand raw arrays to Kazmath, then compare either the
 * sixteen elements or the points that transform() carries through them. Expected values are worked
 * out by hand or come from referenceProduct(). GLMatrix also keeps an identity flag that raw
 * writes to its array do not update, so the order of calls on one matrix matters.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "graphics/GLMatrix.h"
#include "graphics/GLMatrixMath.h"
#include "graphics/Kazmath.h"
#include "graphics/Vec2.h"

namespace {

using Mat = float[16];

constexpr float kIdentity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
// For results that pass through float sines, divisions or roots. Where the arithmetic is exact,
// the tests pass 0 instead, which demands equal values but still accepts -0 for 0.
constexpr float kTolerance = 1e-5f;

void expectMatrixNear(const float* actual, const float* expected, const float tolerance) {
    for (int i = 0; i < 16; ++i) {
        EXPECT_NEAR(actual[i], expected[i], tolerance) << "element " << i;
    }
}

void expectVectorNear(const glvector actual, const glvector expected, const float tolerance) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

// This overload of kmVec3Mat4Multiply() reads and writes the point through x, y and z. They are
// copies, so the caller's point stays as it is.
glvector transform(const float* m, const glvector p) {
    float x = p.x;
    float y = p.y;
    float z = p.z;
    Kazmath::kmVec3Mat4Multiply(x, y, z, m);
    return {x, y, z};
}

// The textbook product in doubles, written independently of Kazmath: (r, c) = sum a(r, k) * b(k, c).
void referenceProduct(const float* a, const float* b, float* out) {
    // Element (r, c) is stored at 4 * c + r. The sums are kept in doubles and rounded once at the
    // end. The output is written while the inputs are still being read, so out must not be a or b.
    for (int c = 0; c < 4; ++c) {
        for (int r = 0; r < 4; ++r) {
            double sum = 0.0;
            for (int k = 0; k < 4; ++k) {
                sum += static_cast<double>(a[4 * k + r]) * b[4 * c + k];
            }
            out[4 * c + r] = static_cast<float>(sum);
        }
    }
}

}  // namespace

TEST(GLMatrix, ConstructedMatrixHoldsTheIdentityWithTheFlagClear) {
    const GLMatrix m;
    expectMatrixNear(m.mat, kIdentity, 0.0f);
    // The flag may be clear on a matrix that holds the identity; that costs populateIdentity() one
    // copy. The reverse, a set flag on another matrix, makes it skip a copy that is needed.
    EXPECT_FALSE(m.isIdentity);
}

TEST(GLMatrix, RotationAboutZTurnsPointsCounterClockwise) {
    // Rotations are given in degrees, here about z alone. A turn by 45 takes (1, 0, 0) to cos 45 =
    // sin 45 = sqrt(0.5) on both axes.
    struct Case {
        glvector rotation, point, expected;
    };
    for (const Case c : {Case{{0, 0, 90}, {1, 0, 0}, {0, 1, 0}},
                         {{0, 0, 90}, {0, 1, 0}, {-1, 0, 0}},
                         {{0, 0, 180}, {2, 1, 0}, {-2, -1, 0}},
                         {{0, 0, -90}, {1, 0, 0}, {0, -1, 0}},
                         {{0, 0, 45}, {1, 0, 0}, {std::sqrt(0.5f), std::sqrt(0.5f), 0}},
                         {{0, 0, 0}, {3, 4, 5}, {3, 4, 5}}}) {
        SCOPED_TRACE(c.rotation.z);
        GLMatrix m;
        m.populateFromRotation(c.rotation);
        expectVectorNear(transform(m.mat, c.point), c.expected, kTolerance);
    }
}

TEST(GLMatrix, ScaleAndTranslationSetOnlyTheirElements) {
    // The flag is set only when the vector changes nothing: (1, 1, 1) for a scale, (0, 0, 0) for a
    // translation. A scale takes z as given, so {2, 3, 0} puts 0 in element 10 and flattens z.
    struct Case {
        bool scale;
        glvector v;
        float expected[16];
        bool identityFlag;
    };
    const Case cases[] = {
        {true, {2, 3, 0}, {2, 0, 0, 0, 0, 3, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1}, false},
        {true, {1, 1, 1}, {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}, true},
        {false, {5, -2, 3}, {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 5, -2, 3, 1}, false},
        {false, {0, 0, 0}, {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << (c.scale ? "scale " : "translate ") << c.v.x << "," << c.v.y);
        // Start from something that is not the identity, to see populateIdentity() run first.
        GLMatrix m;
        m.populateFromRotation({10, 20, 30});
        if (c.scale) {
            m.populateFromScale(c.v);
        } else {
            m.populateFromTranslation(c.v);
        }
        expectMatrixNear(m.mat, c.expected, 0.0f);
        EXPECT_EQ(m.isIdentity, c.identityFlag);
    }
}

TEST(GLMatrix, OnlyZeroThenIdentityResetsAMatrixMultipliedInto) {
    GLMatrix m;
    m.populateIdentity();
    ASSERT_TRUE(m.isIdentity);
    GLMatrix t;
    t.populateFromTranslation({7, 8, 9});
    // The product is written straight into the array, past the flag. Identity times t is t, so
    // element 12 becomes 7.
    Kazmath::kmMat4Multiply(m.mat, m.mat, t.mat);

    // The flag still claims the identity, so this copy is skipped.
    m.populateIdentity();
    EXPECT_FLOAT_EQ(m.mat[12], 7.0f);

    // populateZero() also clears the flag, which is why the populateIdentity() after it really
    // copies.
    m.populateZero();
    m.populateIdentity();
    expectMatrixNear(m.mat, kIdentity, 0.0f);
    EXPECT_TRUE(m.isIdentity);
}

TEST(GLMatrix, OrthoMapsTheBoxOntoTheUnitCube) {
    struct Case {
        float left, right, bottom, top, near, far;
    };
    for (const Case c :
         {Case{-320, 320, -480, 480, 0.1f, 1000}, {0, 640, 0, 1136, -1, 1}, {10, 30, -5, 15, 2, 4}}) {
        SCOPED_TRACE(testing::Message() << c.right << "x" << c.top);
        GLMatrix m;
        // Starting from a rotated matrix shows that no old element survives.
        m.populateFromRotation({1, 2, 3});
        m.populateOrthoFromFrustum(c.left, c.right, c.bottom, c.top, c.near, c.far);
        const float w = c.right - c.left;
        const float h = c.top - c.bottom;
        const float d = c.far - c.near;
        // Worked for x from 10 to 30: the scale is 2 / 20 = 0.1 and the offset -40 / 20 = -2, so
        // 10 goes to 1 - 2 = -1 and 30 to 3 - 2 = 1.
        const float expected[16] = {2 / w,
                                    0,
                                    0,
                                    0,
                                    0,
                                    2 / h,
                                    0,
                                    0,
                                    0,
                                    0,
                                    -2 / d,
                                    0,
                                    -(c.right + c.left) / w,
                                    -(c.top + c.bottom) / h,
                                    -(c.far + c.near) / d,
                                    1};
        expectMatrixNear(m.mat, expected, 1e-6f);
        // The camera looks down -z: the near plane goes to -1, the far one to +1.
        expectVectorNear(transform(m.mat, {c.left, c.bottom, -c.near}), {-1, -1, -1}, kTolerance);
        expectVectorNear(transform(m.mat, {c.right, c.top, -c.far}), {1, 1, 1}, kTolerance);
        EXPECT_FALSE(m.isIdentity);
    }
}

TEST(GLMatrix, RendererCameraLookAtIsAPlainTranslation) {
    struct Case {
        float w, h;
    };
    for (const Case c : {Case{640, 960}, {640, 1136}, {720, 1280}, {481, 799}}) {
        SCOPED_TRACE(testing::Message() << c.w << "x" << c.h);
        GLMatrix m;
        // The target comes before the eye in the arguments. Both share x and y and the eye is 500
        // further along +z, so the axes stay as they are and only the shift by minus the eye
        // remains. Halves such as 240.5 are exact in a float, which allows the tolerance of 0.
        m.populateToLookAt({c.w / 2, c.h / 2, 0}, {c.w / 2, c.h / 2, 500}, {0, 1, 0});
        const float expected[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, -c.w / 2, -c.h / 2, -500, 1};
        expectMatrixNear(m.mat, expected, 0.0f);
        EXPECT_FALSE(m.isIdentity);
    }
}

TEST(GLMatrix, LookAtPutsTheEyeAtTheOriginAndTheTargetStraightAhead) {
    // `up` is perpendicular to the line of sight in every case, so eye + up lands on +y.
    struct Case {
        glvector eye, target, up;
    };
    for (const Case c : {Case{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}},
                         {{1, 2, 3}, {1, 2, -7}, {0, 2, 0}},
                         {{5, 0, 0}, {5, 0, 4}, {1, 0, 0}},
                         {{-3, 4, 1}, {-3, -6, 1}, {0, 0, 1}},
                         {{1, 2, 3}, {4, -2, 3}, {0, 0, 1}}}) {
        SCOPED_TRACE(testing::Message() << c.eye.x << "," << c.eye.y << "," << c.eye.z);
        GLMatrix m;
        m.populateToLookAt(c.target, c.eye, c.up);
        // In the last case the line of sight is (3, -4, 0), 5 long, so the target must land at (0,
        // 0, -5).
        const float distance = GLMatrixMath::vectorLength(GLMatrixMath::vectorDifference(c.target, c.eye));
        // `up` need not have length 1. With (0, 2, 0) the point above the eye lands at (0, 2, 0),
        // which shows that its length does not scale the view.
        const float upLength = GLMatrixMath::vectorLength(c.up);
        const glvector above = {c.eye.x + c.up.x, c.eye.y + c.up.y, c.eye.z + c.up.z};
        expectVectorNear(transform(m.mat, c.eye), {0, 0, 0}, kTolerance);
        expectVectorNear(transform(m.mat, c.target), {0, 0, -distance}, kTolerance);
        expectVectorNear(transform(m.mat, above), {0, upLength, 0}, kTolerance);
    }
}

TEST(Kazmath, InPlaceProductAppliesTheRightFactorFirst) {
    GLMatrix rotation;
    rotation.populateFromRotation({0, 0, 90});
    GLMatrix translation;
    translation.populateFromTranslation({5, 0, 0});

    // Moved 5 to the right, then turned.
    GLMatrix m = rotation;
    // With the translation on the right, the origin goes to (5, 0, 0) first and the quarter turn
    // then takes it to (0, 5, 0).
    Kazmath::kmMat4Multiply(m.mat, m.mat, translation.mat);
    expectVectorNear(transform(m.mat, {0, 0, 0}), {0, 5, 0}, kTolerance);

    // Turned, then moved.
    m = translation;
    // Here (1, 0, 0) is turned to (0, 1, 0) and then moved to (5, 1, 0).
    Kazmath::kmMat4Multiply(m.mat, m.mat, rotation.mat);
    expectVectorNear(transform(m.mat, {1, 0, 0}), {5, 1, 0}, kTolerance);
}

TEST(Kazmath, ProductIsRightWhenTheOutputAliasesAnInput) {
    Mat a = {};
    Mat b = {};
    // Small whole numbers, 1 to 16 in a and -5 to 5 in b, keep every product and sum exact in a
    // float, so the results can be compared with a tolerance of 0.
    for (int i = 0; i < 16; ++i) {
        a[i] = static_cast<float>(i + 1);
        b[i] = static_cast<float>((i * 7) % 11) - 5.0f;
    }
    Mat ab = {};
    Mat aa = {};
    referenceProduct(a, b, ab);
    referenceProduct(a, a, aa);

    Mat out = {};
    Kazmath::kmMat4Multiply(out, a, b);
    expectMatrixNear(out, ab, 0.0f);

    Mat x = {};
    Kazmath::copyMatrix(a, x);
    // The output is in turn the left factor, the right factor and both. A product that wrote its
    // elements directly would read some it had already overwritten.
    Kazmath::kmMat4Multiply(x, x, b);
    expectMatrixNear(x, ab, 0.0f);

    Kazmath::copyMatrix(b, x);
    Kazmath::kmMat4Multiply(x, a, x);
    expectMatrixNear(x, ab, 0.0f);

    Kazmath::copyMatrix(a, x);
    Kazmath::kmMat4Multiply(x, x, x);
    expectMatrixNear(x, aa, 0.0f);
}

TEST(Kazmath, RotationYXZIsTheProductOfThreeSingleAxisRotations) {
    struct Case {
        float ax, ay, az;
    };
    for (const Case c :
         {Case{0.3f, 0, 0}, {0, 0.7f, 0}, {0, 0, -1.1f}, {0.4f, -0.9f, 2.5f}, {3.0f, 1.2f, -0.6f}}) {
        SCOPED_TRACE(testing::Message() << c.ax << "," << c.ay << "," << c.az);
        // kmMat4RotationYXZ() takes radians, unlike populateFromRotation(), which takes degrees.
        const float sx = std::sin(c.ax), cx = std::cos(c.ax);
        const float sy = std::sin(c.ay), cy = std::cos(c.ay);
        const float sz = std::sin(c.az), cz = std::cos(c.az);
        const Mat rx = {1, 0, 0, 0, 0, cx, sx, 0, 0, -sx, cx, 0, 0, 0, 0, 1};
        const Mat ry = {cy, 0, -sy, 0, 0, 1, 0, 0, sy, 0, cy, 0, 0, 0, 0, 1};
        const Mat rz = {cz, sz, 0, 0, -sz, cz, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
        Mat rxz = {};
        Mat expected = {};
        referenceProduct(rx, rz, rxz);
        // The product is ry * (rx * rz), so a point is turned about z first, then about x and last
        // about y.
        referenceProduct(ry, rxz, expected);

        Mat m = {};
        Kazmath::kmMat4RotationYXZ(m, c.ax, c.ay, c.az);
        expectMatrixNear(m, expected, 1e-6f);
    }
}

TEST(Kazmath, PointTransformDropsWAndMayWorkInPlace) {
    // Columns (1,2,3), (4,5,6), (7,8,9) and translation (10,11,12); the bottom row is ignored.
    const Mat m = {1, 2, 3, 9, 4, 5, 6, 9, 7, 8, 9, 9, 10, 11, 12, 9};
    const float v[3] = {1, -1, 2};
    // For x this is 1 * 1 + 4 * -1 + 7 * 2 + 10 = 21. The 9s in the bottom row would change the
    // result if it were divided by w.
    const float expected[3] = {1 - 4 + 14 + 10, 2 - 5 + 16 + 11, 3 - 6 + 18 + 12};

    float out[3] = {};
    Kazmath::kmVec3Mat4Multiply(out, v, m);
    float same[3] = {v[0], v[1], v[2]};
    // Each output component needs all three input components, so the old values must be read
    // before the first one is replaced.
    Kazmath::kmVec3Mat4Multiply(same, same, m);
    for (int i = 0; i < 3; ++i) {
        EXPECT_FLOAT_EQ(out[i], expected[i]);
        EXPECT_FLOAT_EQ(same[i], expected[i]);
    }
}

TEST(GLMatrixMath, VectorFunctions) {
    using namespace GLMatrixMath;
    // A zero vector has no direction; it comes back as zero instead of the NaN that dividing by
    // its length would give.
    const glvector zero = vectorNormalize({0, 0, 0});
    EXPECT_TRUE(vectorsAreEqual(zero, {0, 0, 0}));
    expectVectorNear(vectorNormalize({3, 0, -4}), {0.6f, 0, -0.8f}, 1e-6f);
    EXPECT_FLOAT_EQ(vectorLength({2, 3, 6}), 7.0f);

    // Right-handed: x cross y = z, and the order matters.
    EXPECT_TRUE(vectorsAreEqual(vectorCross({1, 0, 0}, {0, 1, 0}), {0, 0, 1}));
    EXPECT_TRUE(vectorsAreEqual(vectorCross({0, 1, 0}, {1, 0, 0}), {0, 0, -1}));
    // Worked out: 2 * 6 - 3 * 5 = -3, 3 * 4 - 1 * 6 = 6, 1 * 5 - 2 * 4 = -3.
    EXPECT_TRUE(vectorsAreEqual(vectorCross({1, 2, 3}, {4, 5, 6}), {-3, 6, -3}));

    EXPECT_TRUE(vectorsAreEqual(vectorDifference({5, 7, 9}, {1, 2, 3}), {4, 5, 6}));
    EXPECT_TRUE(vectorsAreEqual(vectorNegate({1, -2, 0.5f}), {-1, 2, -0.5f}));
    EXPECT_TRUE(vectorsAreEqual(vectorScaleUniform({1, -2, 3}, 2), {2, -4, 6}));
    // The comparison does not forgive a difference of 0.0001, so it suits exact results; rounded
    // ones go through expectVectorNear().
    EXPECT_FALSE(vectorsAreEqual({1, 2, 3}, {1, 2, 3.0001f}));
}

TEST(Vec2, NormalizeKeepsTheZeroVectorAndDotIsTheScalarProduct) {
    Vec2 zero;
    zero.normalize();
    EXPECT_EQ(zero.x, 0.0f);
    EXPECT_EQ(zero.y, 0.0f);

    Vec2 v(3, -4);
    // normalize() changes the vector in place: (3, -4) has length 5 and becomes (0.6, -0.8).
    v.normalize();
    EXPECT_FLOAT_EQ(v.x, 0.6f);
    EXPECT_FLOAT_EQ(v.y, -0.8f);

    const Vec2 a(2, 3);
    const Vec2 b(-4, 5);
    // 2 * -4 + 3 * 5 = 7.
    EXPECT_FLOAT_EQ(a.dot(&b), 7.0f);
}
