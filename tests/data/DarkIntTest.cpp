// The disguised integer: it behaves as the int it stands for, its bytes never hold that int, and an edit of
// its bytes makes it read as 0.
#include "data/DarkInt.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>

namespace {

// Whether the four bytes of v, in either byte order, lie anywhere in the object.
bool holdsPlainly(const DarkInt& d, const int v) {
    unsigned char native[4];
    std::memcpy(native, &v, 4);
    const unsigned char swapped[4] = {native[3], native[2], native[1], native[0]};
    const auto* const bytes = reinterpret_cast<const unsigned char*>(&d);
    for (size_t at = 0; at + 4 <= sizeof d; ++at) {
        if (std::memcmp(bytes + at, native, 4) == 0 || std::memcmp(bytes + at, swapped, 4) == 0) {
            return true;
        }
    }
    return false;
}

}  // namespace

TEST(DarkInt, BehavesAsTheIntItStandsFor) {
    const DarkInt zero;
    EXPECT_EQ(zero.get(), 0);

    DarkInt d(100);
    EXPECT_EQ(d.get(), 100);
    d += 25;
    EXPECT_EQ(d.get(), 125);
    d += -130;
    EXPECT_EQ(d.get(), -5);
    EXPECT_EQ(d + 10, 5);
    EXPECT_EQ(d.get(), -5) << "+ leaves the value as it was";
    d = 6;
    EXPECT_TRUE(d >= 6);
    EXPECT_TRUE(d >= -1);
    EXPECT_FALSE(d >= 7);

    const DarkInt copy = d;
    EXPECT_EQ(copy.get(), 6);
    for (const int v : {INT_MIN, -1, INT_MAX}) {
        d = v;
        EXPECT_EQ(d.get(), v);
    }
}

TEST(DarkInt, ItsBytesNeverHoldThePlainValue) {
    for (const int v : {1, 6, 100, 12345, 600, -1, INT_MAX, INT_MIN}) {
        SCOPED_TRACE(v);
        const DarkInt constructed(v);
        EXPECT_FALSE(holdsPlainly(constructed, v));
        // The start wraps as the sum does, so INT_MIN is reached from below it too.
        DarkInt added(static_cast<int>(static_cast<unsigned>(v) - 3u));
        added += 3;
        EXPECT_FALSE(holdsPlainly(added, v));
    }
}

TEST(DarkInt, AnEditedValueReadsAsZero) {
    for (size_t at = 0; at < sizeof(DarkInt); ++at) {
        SCOPED_TRACE(at);
        DarkInt d(12345);
        auto* const bytes = reinterpret_cast<unsigned char*>(&d);
        bytes[at] ^= 0x01;
        EXPECT_EQ(d.get(), 0);
        // A new value makes it whole again.
        d = 77;
        EXPECT_EQ(d.get(), 77);
    }
}

// Sums past either end wrap around as 32-bit two's complement would, instead of being undefined.
TEST(DarkInt, SumsWrapAroundAtTheEnds) {
    struct Case {
        int value;
        int add;
        int sum;
    };
    for (const Case c :
         {Case{INT_MAX, 1, INT_MIN}, {INT_MIN, -1, INT_MAX}, {INT_MAX, INT_MAX, -2}, {5, -7, -2}}) {
        SCOPED_TRACE(c.value);
        const DarkInt d(c.value);
        EXPECT_EQ(d + c.add, c.sum);
        EXPECT_EQ(d.get(), c.value);
        DarkInt e(c.value);
        e += c.add;
        EXPECT_EQ(e.get(), c.sum);
    }
}
