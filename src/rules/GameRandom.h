// The game's random draws, as a value a lab can hold one of per thread: the same generator, seeding and
// formula as Util::getRandom, so a board dealt here from a seed is the board the game deals from it.
#pragma once

#include <cstdint>
#include <random>

class GameRandom {
public:
    explicit GameRandom(const unsigned int seed) : engine(seed) {}

    // 0 .. n - 1 for positive n; 0 for n = 0 without a draw.
    int getRandom(const int n) {
        if (n == 0) {
            return 0;
        }
        ++index;
        const int64_t r = static_cast<int64_t>(engine() >> 1);
        return static_cast<int>((r + index) % n);
    }

private:
    std::mt19937 engine;
    int index = 0;
};
