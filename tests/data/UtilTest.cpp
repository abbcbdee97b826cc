/*
 * Checks the Util helpers for random draws, number texts, circle hits, angles and distances. The
 * random tests run on a fixture that seeds the generator with a fixed number, so their draws
 * repeat from run to run; they also watch Util::randomIndex, which goes up with each draw and is
 * added into it. The other tests compare plain functions with worked values.
 */
#include "data/Util.h"
#include "support/TestWorld.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <set>
#include <string>

namespace {

class UtilRandom : public testworld::WorldTest {
protected:
    testworld::Options worldOptions() const override {
        testworld::Options options;
        options.engine = false;
        return options;
    }
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(WorldTest::SetUp());
        Util::seedRandom(12345);
    }
};

}  // namespace

TEST_F(UtilRandom, DrawsAreTheShiftedMersenneTwisterPlusTheIndex) {
    std::mt19937 reference(12345);
    for (int i = 1; i <= 20; ++i) {
        // Dropping one bit leaves 31, so the value is never negative. The index has already gone
        // up when it is added, hence i from 1, and long long keeps the sum from overflowing an
        // int.
        const long long r = static_cast<long long>(reference() >> 1);
        EXPECT_EQ(Util::getRandom(1000), static_cast<int>((r + i) % 1000));
    }
    EXPECT_EQ(Util::randomIndex, 20);
}

TEST_F(UtilRandom, ReseedingRepeatsTheSequence) {
    std::vector<int> first;
    for (int i = 0; i < 10; ++i) {
        first.push_back(Util::getRandom(1 << 30));
    }
    Util::seedRandom(12345);
    // The index is part of each draw, so the same seed repeats the numbers only from the same
    // index.
    Util::randomIndex = 0;
    std::vector<int> second;
    for (int i = 0; i < 10; ++i) {
        second.push_back(Util::getRandom(1 << 30));
    }
    EXPECT_EQ(first, second);
}

TEST_F(UtilRandom, RangesAndTheIndex) {
    struct Case {
        int a, b;
        int low, high;
        int draws;
    };
    // The upper end is left out: 2..5 gives 2 to 4. Equal ends return that value without a draw,
    // while 0..1 spends one although only 0 can come out. For 0..-3 the results are 0 to 2.
    for (const Case c :
         {Case{0, 0, 0, 0, 0}, {0, 1, 0, 0, 1}, {3, 3, 3, 3, 0}, {2, 5, 2, 4, 1}, {0, -3, 0, 2, 1}}) {
        SCOPED_TRACE(std::to_string(c.a) + ".." + std::to_string(c.b));
        std::set<int> seen;
        for (int i = 0; i < 200; ++i) {
            const int before = Util::randomIndex;
            const int v = Util::getRandom(c.a, c.b);
            EXPECT_EQ(Util::randomIndex - before, c.draws);
            EXPECT_GE(v, c.low);
            EXPECT_LE(v, c.high);
            seen.insert(v);
        }
        // Every value of the range has to turn up within the 200 draws, not merely stay inside the
        // bounds.
        EXPECT_EQ(static_cast<int>(seen.size()), c.high - c.low + 1);
    }
}

TEST(Util, NumberTexts) {
    struct Case {
        std::string in, out;
    };
    for (const Case& c : {Case{"100", "100"},
                          {"1000000", "1,000,000"},
                          {"1234567", "1,234,567"},
                          {"1000", "1,000"},
                          {"999", "999"},
                          {"12345", "12,345"},
                          {"0", "0"},
                          {"", ""}}) {
        EXPECT_EQ(Util::formatNum(c.in), c.out) << c.in;
    }
    EXPECT_EQ(Util::parseString(-45), "-45");
    EXPECT_EQ(Util::parseString(2147483647), "2147483647");
}

TEST(Util, RoundCollideIsStrictAndDoesNotOverflow) {
    struct Case {
        int x1, y1, r1, x2, y2, r2;
        bool hit;
    };
    // Circles that only touch do not collide: centres 5 apart with radii 2 and 3 miss, with 2 and
    // 4 they hit. At 50000 apart the squared distance is 2,500,000,000, more than an int holds.
    for (const Case c : {Case{0, 0, 2, 3, 4, 3, false},
                         {0, 0, 2, 3, 4, 4, true},
                         {5, 5, 1, 5, 5, 0, true},
                         {0, 0, 0, 0, 0, 0, false},
                         {0, 0, 1, 50000, 0, 50000, true},
                         {0, 0, 1, 50001, 0, 50000, false}}) {
        EXPECT_EQ(Util::isRoundCollide(c.x1, c.y1, c.r1, c.x2, c.y2, c.r2), c.hit) << c.x2 << "," << c.y2;
    }
}

TEST(Util, AnglesAndDistances) {
    struct Case {
        float x1, y1, x2, y2, angle;
    };
    // Angles are in degrees from 0 up to 360, with 90 towards larger y; straight towards smaller y
    // is 270, not -90.
    for (const Case c : {Case{0, 0, 0, -1, 270},
                         {0, 0, -1, 0, 180},
                         {1, 1, 1, 1, 0},
                         {0, 0, 1, 0, 0},
                         {0, 0, 0, 1, 90},
                         {2, 2, 3, 3, 45},
                         {0, 0, 1, -1, 315},
                         {0, 0, -1, -1, 225}}) {
        EXPECT_NEAR(Util::getAngle(c.x1, c.y1, c.x2, c.y2), c.angle, 1e-3f) << c.x2 << "," << c.y2;
    }
    EXPECT_FLOAT_EQ(Util::getLength(1, 1, 4, 5), 5.0f);
    EXPECT_EQ(Util::getLength(3, 3, 3, 3), 0.0f);
    // Here the last argument is the distance: the cosine is 3/5, which gives 53.13 degrees. A
    // distance of 0 gives 0 instead of a division by zero.
    EXPECT_NEAR(Util::getAngle(0, 0, 3, 4, 5), 53.1301f, 1e-3f);
    EXPECT_EQ(Util::getAngle(0, 0, 3, 4, 0), 0.0f);
    // A length the caller rounded too short must not turn into NaN.
    EXPECT_EQ(Util::getAngle(0, 0, 1, 0, 0.5f), 0.0f);

    float x = 1;
    float y = 2;
    Util::getAngleMove(x, y, 90, 10);
    EXPECT_NEAR(x, 1, 1e-4f);
    EXPECT_NEAR(y, 12, 1e-4f);
    // The point is moved in place, so this step starts from (1, 12) and ends at (-3, 12).
    Util::getAngleMove(x, y, 180, 4);
    EXPECT_NEAR(x, -3, 1e-4f);
    EXPECT_NEAR(y, 12, 1e-4f);
}
