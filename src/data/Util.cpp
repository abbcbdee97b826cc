/*
 * Draws random numbers, formats number texts and does the plane geometry of distances, angles and
 * overlaps. The random functions share two pieces of state, the engine and randomIndex, so each
 * draw depends on the draws before it. The geometry and text functions keep no state and depend on
 * their arguments alone.
 */
#include "data/Util.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>

namespace {

// A 48-bit linear congruential generator would repeat its low bits with a short period, and `mod n`
// reaches them: the first boards would depend on the seed modulo 8 only.
std::mt19937& generator() {
    // Default-constructed, the engine has a fixed seed: draws made before seedRandom repeat the
    // same sequence on every run.
    static std::mt19937 engine;
    return engine;
}

}  // namespace

int Util::randomIndex = 0;

void Util::seedRandom(unsigned int seed) {
    // Replaces the engine but not randomIndex, so the same seed repeats its numbers only from the
    // same randomIndex.
    generator() = std::mt19937(seed);
}

int Util::getRandom(int n) {
    if (n == 0) {
        return 0;
    }
    ++randomIndex;
    // The shift leaves 31 bits, so r is never negative, and adding randomIndex in 64 bits cannot
    // overflow.
    const int64_t r = static_cast<int64_t>(generator()() >> 1);
    return static_cast<int>((r + randomIndex) % n);
}

int Util::getRandom(int a, int b) {
    return a + getRandom(b - a);
}

std::string Util::parseString(int v) {
    return std::to_string(v);
}

std::string Util::formatNum(std::string digits) {
    if (digits.empty()) {
        return digits;
    }
    std::string result;
    // Digits are taken from the right, and each third one gets a comma before it: "1234567" builds
    // "567", ",567", then "4,567" on the way. The first digit is left for after the loop, so "123"
    // gains no leading comma.
    int counter = 1;
    while (digits.size() > 1) {
        const char c = digits.back();
        digits.pop_back();
        if (counter == 3) {
            result.insert(0, 1, c);
            result.insert(0, 1, ',');
            counter = 1;
        } else {
            result.insert(0, 1, c);
            ++counter;
        }
    }
    result.insert(0, 1, digits[0]);
    return result;
}

bool Util::isRoundCollide(int x1, int y1, int r1, int x2, int y2, int r2) {
    // Widened before subtracting: a difference of 50000 squares to 2,500,000,000, which no longer
    // fits a 32-bit int.
    const int64_t dx = static_cast<int64_t>(x1) - x2;
    const int64_t dy = static_cast<int64_t>(y1) - y2;
    const int64_t r = static_cast<int64_t>(r1) + r2;
    return dx * dx + dy * dy < r * r;
}

float Util::getLength(float x1, float y1, float x2, float y2) {
    const float dx = x2 - x1;
    const float dy = y2 - y1;
    if (dx == 0.0f && dy == 0.0f) {
        return 0.0f;
    }
    return std::sqrt(dx * dx + dy * dy);
}

float Util::getAngle(float x1, float y1, float x2, float y2) {
    return getAngle(x1, y1, x2, y2, getLength(x1, y1, x2, y2));
}

float Util::getAngle(float x1, float y1, float x2, float y2, float length) {
    if (length == 0.0f) {
        return 0.0f;
    }
    // Rounding can put the cosine a hair outside [-1, 1], where acos has no value.
    const float cosine = std::clamp((x2 - x1) / length, -1.0f, 1.0f);
    const float a = std::acos(cosine) * PI_ANGLE;
    // acos covers only 0 to 180, so a downward direction is mirrored: from (0, 0) to (0, -1) a is
    // 90 and the result 270.
    return y2 - y1 < 0.0f ? 360.0f - a : a;
}

void Util::getAngleMove(float& x, float& y, float angle, float distance) {
    x += std::cos(angle * PI_RADIAN) * distance;
    y += std::sin(angle * PI_RADIAN) * distance;
}
