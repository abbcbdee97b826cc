// The lab's experiment: whole games from numbered seeds for one player strength, spread over threads,
// and the table a level designer reads from them, level by level.
#pragma once

#include <string>
#include <vector>

#include "lab/Players.h"
#include "rules/LevelRun.h"

struct LevelStats {
    int level = 0;
    int target = 0;
    // Games that played this level, and that cleared it.
    int reached = 0;
    int cleared = 0;
    // Games whose carried score had already reached the target before the first tap.
    int wonBeforeTap = 0;
    // Over the games that played the level: the score at its end less its target, and the level's points.
    int medianMargin = 0;
    int medianPoints = 0;
};

struct StrengthTable {
    std::string strength;
    int games = 0;
    std::vector<LevelStats> levels;
    // The last level each game played, in seed order.
    std::vector<int> lastLevel;
    double secondsPerGame = 0.0;
};

// One game: level after level dealt from GameRandom(seed), the player seeded with it too.
std::vector<LevelOutcome> playLabGame(const std::string& strength, unsigned int seed, int maxLevels,
                                      const PlayerOptions& options);

// The table of `games` (each the outcomes of one game), for levels 1 .. maxLevels.
StrengthTable tabulate(const std::string& strength, const std::vector<std::vector<LevelOutcome>>& games,
                       int maxLevels);

// Plays seeds firstSeed .. firstSeed + seeds - 1 on `jobs` threads and tabulates them.
StrengthTable runStrength(const std::string& strength, unsigned int firstSeed, int seeds, int maxLevels,
                          const PlayerOptions& options, int jobs);

// The middle value (the lower of the two middle ones for an even count); 0 for none.
int median(std::vector<int> values);
