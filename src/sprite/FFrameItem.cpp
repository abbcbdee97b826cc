#include "sprite/FFrameItem.h"

#include <climits>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "graphics/GLMatrix.h"
#include "graphics/Kazmath.h"
#include "sprite/FFrameItemData.h"
#include "sprite/FItem.h"

FFrameItem::FFrameItem(FItem* item, FFrameItemData* data) : item_(item), data_(data) {}

void FFrameItem::init(const float x, const float y, const int frame, const int flip, GLMatrix* m) {
    item_->init(x, y, frame, flip, m);
}

void FFrameItem::draw(float x, float y, const int frame, const int flip, GLMatrix* m, SP_PROPERTY p) {
    const float dx = static_cast<float>(whole(data_->getDX()));
    const float dy = static_cast<float>(whole(data_->getDY()));
    float r = data_->getRotateZ();
    if (flip == 0) {
        x += dx;
        y += dy;
    } else if (flip == 1) {
        x -= dx;
        y += dy;
        r = -r;
    } else {
        x = 0.0f;
        y = 0.0f;
        r = 0.0f;
    }
    p.alpha *= data_->getAlpha();
    p.red *= data_->getRed();
    p.green *= data_->getGreen();
    p.blue *= data_->getBlue();
    if (p.blend == 0) {
        p.blend = data_->getBlend();
    }
    pushMatrix(m);
    multiplyAbout(m, x, y, -r, data_->getScaledX(), data_->getScaledY());
    item_->draw(x, y, frame, flip, m, p);
    popMatrix(m);
}

int FFrameItem::isOver(const int frame) {
    return item_->isOver(frame);
}

int FFrameItem::isCollision(const float x, const float y, const int frame, const int flip, GLMatrix* m,
                            BoxCollide* box) {
    const float px = static_cast<float>(whole(x + static_cast<float>(whole(data_->getDX()))));
    const float py = static_cast<float>(whole(y + static_cast<float>(whole(data_->getDY()))));
    pushMatrix(m);
    multiplyAbout(m, px, py, -data_->getRotateZ(), data_->getScaledX(), data_->getScaledY());
    const int hit = item_->isCollision(px, py, frame, flip, m, box);
    popMatrix(m);
    return hit;
}

int FFrameItem::isCollision(const float x, const float y, const int frame, const int flip, GLMatrix* m,
                            FSprite* other) {
    const float px = static_cast<float>(whole(x + static_cast<float>(whole(data_->getDX()))));
    const float py = static_cast<float>(whole(y + static_cast<float>(whole(data_->getDY()))));
    pushMatrix(m);
    multiplyAbout(m, px, py, -data_->getRotateZ(), data_->getScaledX(), data_->getScaledY());
    const int hit = item_->isCollision(px, py, frame, flip, m, other);
    popMatrix(m);
    return hit;
}

void FFrameItem::openCollide(const int frame, const int id, const int unused) {
    item_->openCollide(frame, id, unused);
}

void FFrameItem::openCollide(const int frame, const int id) {
    item_->openCollide(frame, id);
}

void FFrameItem::closeCollide(const int frame, const int id) {
    item_->closeCollide(frame, id);
}

void FFrameItem::changeItem(const int id, FItem* item) {
    if (item_ != nullptr && item_->getID() == id && item != nullptr) {
        item_ = item;
    }
}

void FFrameItem::pushMatrix(const GLMatrix* m) {
    std::memcpy(saved_, m->mat, sizeof saved_);
}

void FFrameItem::popMatrix(GLMatrix* m) const {
    std::memcpy(m->mat, saved_, sizeof saved_);
}

namespace {

// The four products one by one, as the step matrices and kmMat4Multiply make them: what the short way
// below must match bit for bit, and what it falls back to.
void multiplyAboutInFull(GLMatrix* m, const float x, const float y, const float rotateZ, const float scaleX,
                         const float scaleY) {
    GLMatrix step;
    step.populateFromTranslation(glvector{x, y, 0.0f});
    Kazmath::kmMat4Multiply(m->mat, m->mat, step.mat);
    step.populateFromRotation(glvector{0.0f, 0.0f, rotateZ});
    Kazmath::kmMat4Multiply(m->mat, m->mat, step.mat);
    step.populateFromScale(glvector{scaleX, scaleY, 0.0f});
    Kazmath::kmMat4Multiply(m->mat, m->mat, step.mat);
    step.populateFromTranslation(glvector{-x, -y, 0.0f});
    Kazmath::kmMat4Multiply(m->mat, m->mat, step.mat);
}

// One element of a product summed as kmMat4Multiply sums it: a0 * b0 first, the other terms added in turn.
inline float sum4(const float a0, const float b0, const float a1, const float b1, const float a2,
                  const float b2, const float a3, const float b3) {
    return a0 * b0 + a1 * b1 + a2 * b2 + a3 * b3;
}

// The short way computes each element of rows 0 and 1 with the terms that meet a zero of the step matrix
// left out. While every value is finite such a term is a signed zero, and leaving signed zeros out of a sum
// changes nothing when the sum is not zero: a zero only decides the sign of a zero. So an element that
// comes out zero is summed again in full, and a result with anything not finite is made again the long way.

// A row (a[0..3]: columns 0 to 3) times the translation by (tx, ty, 0), whose columns 0 to 2 are the
// identity's. Also the identity itself, with tx = ty = 0.
inline void translateRow(const float* a, const float tx, const float ty, float* p) {
    p[0] = a[0];
    if (p[0] == 0.0f) {
        p[0] = sum4(a[0], 1.0f, a[1], 0.0f, a[2], 0.0f, a[3], 0.0f);
    }
    p[1] = a[1];
    if (p[1] == 0.0f) {
        p[1] = sum4(a[0], 0.0f, a[1], 1.0f, a[2], 0.0f, a[3], 0.0f);
    }
    p[2] = sum4(a[0], 0.0f, a[1], 0.0f, a[2], 1.0f, a[3], 0.0f);
    p[3] = a[0] * tx + a[1] * ty + a[3];
    if (p[3] == 0.0f) {
        p[3] = sum4(a[0], tx, a[1], ty, a[2], 0.0f, a[3], 1.0f);
    }
}

// The turn about z as kmMat4RotationYXZ makes it with no turn about x and y (sin 0 = 0, cos 0 = 1), in
// column-major order; elements 3, 7, 11 to 14 are 0 and 15 is 1. Elements 2 and 6 are signed zeros.
struct Turn {
    float e[11] = {};
    void set(const float radians) {
        const float sA = 0.0f;
        const float cA = 1.0f;
        const float sB = 0.0f;
        const float cB = 1.0f;
        const float sC = std::sin(radians);
        const float cC = std::cos(radians);
        e[0] = cB * cC + sA * sB * sC;
        e[1] = cA * sC;
        e[2] = cB * sA * sC - sB * cC;
        e[3] = 0.0f;
        e[4] = sA * sB * cC - cB * sC;
        e[5] = cA * cC;
        e[6] = sA * cB * cC + sB * sC;
        e[7] = 0.0f;
        e[8] = cA * sB;
        e[9] = -sA;
        e[10] = cA * cB;
    }
};

inline void turnRow(const float* a, const Turn& t, float* p) {
    const float* const e = t.e;
    p[0] = a[0] * e[0] + a[1] * e[1];
    if (p[0] == 0.0f) {
        p[0] = sum4(a[0], e[0], a[1], e[1], a[2], e[2], a[3], 0.0f);
    }
    p[1] = a[0] * e[4] + a[1] * e[5];
    if (p[1] == 0.0f) {
        p[1] = sum4(a[0], e[4], a[1], e[5], a[2], e[6], a[3], 0.0f);
    }
    p[2] = sum4(a[0], e[8], a[1], e[9], a[2], e[10], a[3], 0.0f);
    p[3] = a[3];
    if (p[3] == 0.0f) {
        p[3] = sum4(a[0], 0.0f, a[1], 0.0f, a[2], 0.0f, a[3], 1.0f);
    }
}

// The scale by (sx, sy, 0): column 2 of the result is all zeros.
inline void scaleRow(const float* a, const float sx, const float sy, float* p) {
    p[0] = a[0] * sx;
    if (p[0] == 0.0f) {
        p[0] = sum4(a[0], sx, a[1], 0.0f, a[2], 0.0f, a[3], 0.0f);
    }
    p[1] = a[1] * sy;
    if (p[1] == 0.0f) {
        p[1] = sum4(a[0], 0.0f, a[1], sy, a[2], 0.0f, a[3], 0.0f);
    }
    p[2] = sum4(a[0], 0.0f, a[1], 0.0f, a[2], 0.0f, a[3], 0.0f);
    p[3] = a[3];
    if (p[3] == 0.0f) {
        p[3] = sum4(a[0], 0.0f, a[1], 0.0f, a[2], 0.0f, a[3], 1.0f);
    }
}

inline std::uint32_t bitsOf(const float v) {
    std::uint32_t bits = 0;
    std::memcpy(&bits, &v, sizeof bits);
    return bits;
}

// Rows 2 and 3 as the identity has them, or as a placement leaves them (its scale has z = 0): then the
// four products leave them (0, 0, 0, 0) and (0, 0, 0, 1), all zeros positive, and rows 0 and 1 are all
// that has to be computed.
bool hasFlatRows(const float* m) {
    constexpr std::uint32_t kOne = 0x3f800000u;
    const std::uint32_t z = bitsOf(m[10]);
    return (bitsOf(m[2]) | bitsOf(m[6]) | bitsOf(m[14]) | bitsOf(m[3]) | bitsOf(m[7]) | bitsOf(m[11])) ==
               0u &&
           bitsOf(m[15]) == kOne && (z == 0u || z == kOne);
}

}  // namespace

void FFrameItem::multiplyAbout(GLMatrix* m, const float x, const float y, const float rotateZ,
                               const float scaleX, const float scaleY) {
    float* const mat = m->mat;
    if (!hasFlatRows(mat)) {
        multiplyAboutInFull(m, x, y, rotateZ, scaleX, scaleY);
        return;
    }
    // populateFromTranslation() leaves the identity, zeros positive, for a shift by 0 (or -0).
    const bool shifted = !(x == 0.0f && y == 0.0f);
    const float tx = shifted ? x : 0.0f;
    const float ty = shifted ? y : 0.0f;
    const float bx = shifted ? -x : 0.0f;
    const float by = shifted ? -y : 0.0f;
    const bool turned = !(rotateZ == 0.0f);
    Turn turn;
    if (turned) {
        turn.set(GLMatrix::DEGREES_TO_RADIANS * rotateZ);
    }
    float out[2][4];
    for (int r = 0; r < 2; ++r) {
        const float a[4] = {mat[r], mat[4 + r], mat[8 + r], mat[12 + r]};
        float p[4];
        float q[4];
        translateRow(a, tx, ty, p);
        if (turned) {
            turnRow(p, turn, q);
        } else {
            // The identity: a shift by nothing.
            translateRow(p, 0.0f, 0.0f, q);
        }
        scaleRow(q, scaleX, scaleY, p);
        translateRow(p, bx, by, out[r]);
    }
    // v * 0 is a zero for a finite v and NaN for an infinity or NaN, so the sum is zero only when all are
    // finite.
    float zeros = 0.0f;
    for (const float* const row : out) {
        for (int c = 0; c < 4; ++c) {
            zeros += row[c] * 0.0f;
        }
    }
    if (!(zeros == 0.0f)) {
        multiplyAboutInFull(m, x, y, rotateZ, scaleX, scaleY);
        return;
    }
    for (int c = 0; c < 4; ++c) {
        mat[4 * c] = out[0][c];
        mat[4 * c + 1] = out[1][c];
    }
    mat[10] = 0.0f;
}

int FFrameItem::whole(const float v) {
    if (!(v == v)) {
        return 0;
    }
    if (v >= 2147483648.0f) {
        return INT_MAX;
    }
    if (v <= -2147483648.0f) {
        return INT_MIN;
    }
    return static_cast<int>(v);
}
