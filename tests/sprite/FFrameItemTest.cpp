// FFrameItem::multiplyAbout takes a short way through the four products of a placement. What reaches the
// renderer must not change by a bit, so every case here is compared with memcmp against the four products
// made one by one with the step matrices and kmMat4Multiply: signed zeros, turns of 90 and 180 degrees,
// scales of 0 and -1, shifts of -0, values that overflow, infinities and NaN, and matrices it does not
// shorten.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

#include "graphics/GLMatrix.h"
#include "graphics/Kazmath.h"
#include "sprite/FFrameItem.h"

namespace {

struct Place {
    float x, y, rotateZ, scaleX, scaleY;
};

void placeOneByOne(GLMatrix& m, const Place& p) {
    GLMatrix step;
    step.populateFromTranslation(glvector{p.x, p.y, 0.0f});
    Kazmath::kmMat4Multiply(m.mat, m.mat, step.mat);
    step.populateFromRotation(glvector{0.0f, 0.0f, p.rotateZ});
    Kazmath::kmMat4Multiply(m.mat, m.mat, step.mat);
    step.populateFromScale(glvector{p.scaleX, p.scaleY, 0.0f});
    Kazmath::kmMat4Multiply(m.mat, m.mat, step.mat);
    step.populateFromTranslation(glvector{-p.x, -p.y, 0.0f});
    Kazmath::kmMat4Multiply(m.mat, m.mat, step.mat);
}

// Places the chain into `start` both ways, one placement after the other as sprites nest, and counts the
// placements after which the two matrices differ in any bit (the flag included).
int differingSteps(const GLMatrix& start, const std::vector<Place>& chain) {
    GLMatrix shortWay = start;
    GLMatrix longWay = start;
    int differing = 0;
    for (const Place& p : chain) {
        FFrameItem::multiplyAbout(&shortWay, p.x, p.y, p.rotateZ, p.scaleX, p.scaleY);
        placeOneByOne(longWay, p);
        if (std::memcmp(shortWay.mat, longWay.mat, sizeof shortWay.mat) != 0 ||
            shortWay.isIdentity != longWay.isIdentity) {
            ++differing;
            ADD_FAILURE() << "differs after (" << p.x << ", " << p.y << ") turned " << p.rotateZ << " scaled "
                          << p.scaleX << " x " << p.scaleY;
            longWay = shortWay;
        }
    }
    return differing;
}

// A fresh sprite's matrix: the identity, as FSprite's reset leaves it.
GLMatrix spriteStart() {
    GLMatrix m;
    m.populateZero();
    m.populateIdentity();
    return m;
}

constexpr float kInf = std::numeric_limits<float>::infinity();
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

}  // namespace

TEST(FFrameItemMatrix, EdgeCasesMatchTheFourProductsBitForBit) {
    // Each as the sprite's own placement and then again as a placement inside it, after a typical one.
    const Place kCases[] = {
        {0.0f, 0.0f, 0.0f, 1.0f, 1.0f},           {-0.0f, 0.0f, 0.0f, 1.0f, 1.0f},
        {-0.0f, -0.0f, -0.0f, 1.0f, 1.0f},        {-0.0f, 5.0f, 0.0f, 1.0f, 1.0f},
        {5.0f, -0.0f, -0.0f, 1.0f, 1.0f},         {120.0f, 300.0f, 0.0f, 0.2f, 0.2f},
        {-30.0f, 30.0f, -0.0f, 1.0f, 1.0f},       {100.5f, -7.25f, 90.0f, 1.0f, 1.0f},
        {100.5f, -7.25f, -90.0f, 0.05f, 0.05f},   {64.0f, 64.0f, 180.0f, 1.0f, 1.0f},
        {64.0f, 64.0f, 270.0f, 2.0f, 0.5f},       {64.0f, 64.0f, 360.0f, 1.0f, 1.0f},
        {64.0f, 64.0f, 1e-40f, 1.0f, 1.0f},       {64.0f, 64.0f, -1e-45f, 1.0f, 1.0f},
        {1.0f, 1.0f, 45.0f, 0.0f, 0.0f},          {1.0f, 1.0f, 45.0f, -0.0f, 1.0f},
        {1.0f, 1.0f, 30.0f, -1.0f, 1.0f},         {-3.0f, 2.0f, 30.0f, 1.0f, -1.0f},
        {1e-40f, -1e-40f, 10.0f, 1e-30f, 1e-30f}, {1e30f, 1e30f, 10.0f, 1e30f, 1e30f},
        {FLT_MAX, 0.0f, 0.0f, 1.0f, 1.0f},        {3e38f, -3e38f, 33.0f, 1.0f, 1.0f},
        {kInf, 0.0f, 0.0f, 1.0f, 1.0f},           {0.0f, -kInf, 15.0f, 1.0f, 1.0f},
        {1.0f, 2.0f, kInf, 1.0f, 1.0f},           {1.0f, 2.0f, 15.0f, kInf, 1.0f},
        {kNaN, 2.0f, 15.0f, 1.0f, 1.0f},          {1.0f, 2.0f, kNaN, 1.0f, 1.0f},
        {1.0f, 2.0f, 0.0f, 1.0f, kNaN},           {1e6f, 1e6f, 1e6f, 1.0f, 1.0f},
    };
    const Place typical = {200.0f, 400.0f, 37.0f, 0.125f, 0.125f};
    for (const Place& c : kCases) {
        SCOPED_TRACE(testing::Message() << c.x << ", " << c.y << " turned " << c.rotateZ << " scaled "
                                        << c.scaleX << " x " << c.scaleY);
        EXPECT_EQ(differingSteps(spriteStart(), {c, c}), 0);
        EXPECT_EQ(differingSteps(spriteStart(), {typical, c, typical}), 0);
        EXPECT_EQ(differingSteps(spriteStart(), {c, {-30.0f, 30.0f, -0.0f, 1.0f, 1.0f}}), 0);
    }
}

TEST(FFrameItemMatrix, MatricesOfOtherShapesComeOutAsTheFourProductsMakeThem) {
    // A matrix as the renderer or a caller may hand over: rows 2 and 3 not those of a placement, or a
    // column 2 that is not zero.
    std::vector<GLMatrix> starts;
    GLMatrix m;
    m.populateFromRotation({10.0f, 20.0f, 30.0f});
    starts.push_back(m);
    m.populateOrthoFromFrustum(0.0f, 640.0f, 0.0f, 960.0f, -1.0f, 1.0f);
    starts.push_back(m);
    m.populateFromScale({2.0f, 3.0f, 4.0f});
    starts.push_back(m);
    m = spriteStart();
    m.mat[8] = 0.5f;
    m.mat[9] = -2.0f;
    starts.push_back(m);
    m = spriteStart();
    m.mat[10] = -0.0f;
    starts.push_back(m);
    m = spriteStart();
    m.mat[3] = -0.0f;
    starts.push_back(m);
    m = spriteStart();
    m.mat[0] = kInf;
    starts.push_back(m);
    m = spriteStart();
    m.mat[1] = -0.0f;
    m.mat[4] = -0.0f;
    m.mat[12] = -0.0f;
    starts.push_back(m);
    for (const GLMatrix& start : starts) {
        EXPECT_EQ(
            differingSteps(start, {{12.0f, -4.0f, 25.0f, 0.5f, 0.5f}, {-30.0f, 30.0f, 0.0f, 1.0f, 1.0f}}), 0);
    }
}

TEST(FFrameItemMatrix, RandomPlacementsAndNestingsMatchTheFourProductsBitForBit) {
    std::mt19937 random(17);
    std::uniform_real_distribution<float> position(-800.0f, 1600.0f);
    std::uniform_int_distribution<int> whole(-800, 1600);
    std::uniform_int_distribution<int> degrees(-1440, 1440);
    std::uniform_real_distribution<float> turn(-720.0f, 720.0f);
    std::uniform_int_distribution<int> thousandths(50, 200);
    std::uniform_int_distribution<int> kind(0, 9);
    // Mostly what the game places: whole or fractional positions, turns in whole degrees, small uniform
    // scales, placements without turn or scale; now and then zeros, flips and uneven scales.
    const auto pick = [&]() {
        Place p = {position(random), position(random), 0.0f, 1.0f, 1.0f};
        switch (kind(random)) {
            case 0:
                p.x = static_cast<float>(whole(random));
                p.y = static_cast<float>(whole(random));
                p.rotateZ = -0.0f;
                break;
            case 1:
                p.rotateZ = static_cast<float>(degrees(random));
                p.scaleX = p.scaleY = static_cast<float>(thousandths(random)) / 1000.0f;
                break;
            case 2:
                p.rotateZ = turn(random);
                p.scaleX = p.scaleY = static_cast<float>(thousandths(random)) / 1000.0f;
                break;
            case 3:
                p.x = 0.0f;
                p.rotateZ = static_cast<float>(degrees(random) / 90 * 90);
                break;
            case 4:
                p.scaleX = -1.0f;
                p.rotateZ = turn(random);
                break;
            case 5:
                p.scaleX = turn(random) / 100.0f;
                p.scaleY = turn(random) / 100.0f;
                break;
            case 6:
                p.x = -0.0f;
                p.y = 0.0f;
                p.rotateZ = turn(random);
                break;
            case 7:
                p.scaleY = 0.0f;
                break;
            default:
                p.rotateZ = static_cast<float>(degrees(random));
                break;
        }
        return p;
    };
    int differing = 0;
    for (int i = 0; i < 20000 && differing < 5; ++i) {
        std::vector<Place> chain;
        const int depth = 1 + i % 4;
        for (int d = 0; d < depth; ++d) {
            chain.push_back(pick());
        }
        differing += differingSteps(spriteStart(), chain);
    }
    // Placements of small values into starts with the rows 2 and 3 of a placement and rows 0 and 1 of
    // ones and zeros of either sign, so that elements cancel to zero and the signs of zeros decide.
    const float kSmall[] = {-1.0f, -0.0f, 0.0f, 1.0f, 2.0f};
    const float kTurns[] = {0.0f, -0.0f, 90.0f, 180.0f, -90.0f, 30.0f, -150.0f};
    const float kScales[] = {1.0f, -1.0f, 0.0f, -0.0f, 0.5f};
    std::uniform_int_distribution<int> small(0, 4);
    std::uniform_int_distribution<int> turns(0, 6);
    for (int i = 0; i < 100000 && differing < 5; ++i) {
        GLMatrix start = spriteStart();
        for (const int e : {0, 1, 4, 5, 8, 9, 12, 13}) {
            start.mat[e] = kSmall[small(random) % 4];
        }
        start.mat[10] = i % 2 == 0 ? 0.0f : 1.0f;
        const Place p = {kSmall[small(random)], kSmall[small(random)], kTurns[turns(random)],
                         kScales[small(random)], kScales[small(random)]};
        differing += differingSteps(start, {p});
    }
    EXPECT_EQ(differing, 0);
}
