// What a popped block, a popped group and the blocks left at the end are worth, and the level's target:
// the game's rules, which the round's score and win events hand on, plus the puzzle test sets' usual scale.
#pragma once

// The i-th block (from 1) of one tap in the game: the tapped block earns the least. A group of n is
// worth the sum, 5 n^2.
constexpr int blockPoints(const int i) {
    return 10 * i - 5;
}

struct Scoring {
    enum class Kind {
        // 10i - 5 points for the i-th block of a group, so 5 n^2; 2000 - 200 n for n <= 9 left.
        Game,
        // (n - 2)^2 per group; 1000 for a board cleared to the last block.
        Puzzle,
    };
    Kind kind = Kind::Game;

    // The game's sum of blockPoints over 1 .. n, in closed form: the lab adds up millions of groups.
    constexpr int groupPoints(const int n) const {
        if (kind == Kind::Puzzle) {
            return (n - 2) * (n - 2);
        }
        return 5 * n * n;
    }
    constexpr int bonus(const int left) const {
        if (kind == Kind::Puzzle) {
            return left == 0 ? 1000 : 0;
        }
        return left <= 9 ? 2000 - 200 * left : 0;
    }
};

// The total score since level 1 that clears `level` (levels count from 1); it grows in three slopes.
constexpr int levelTarget(const int level) {
    if (level <= 4) {
        return 2000 * level - 1000;
    }
    if (level <= 8) {
        return 3000 * level - 5000;
    }
    return 4000 * level - 9000;
}
