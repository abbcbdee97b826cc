// The level sequence of one game: each level dealt from the game's generator, played to the end by a
// chooser, the bonus paid, and the score carried into the next level while it reaches the target.
#pragma once

#include <functional>
#include <vector>

#include "rules/RulesBoard.h"
#include "rules/Scoring.h"

struct LevelOutcome {
    int level = 0;
    int target = 0;
    int scoreBefore = 0;
    int points = 0;  // from the groups, without the bonus
    int left = 0;
    int bonus = 0;
    int scoreAfter = 0;
    int moves = 0;
    bool cleared = false;
};

// Picks the group to tap (any cell of it) on a board that has a move.
using Chooser = std::function<Cell(const RulesBoard&)>;

// Plays one level on `board` from the score carried into it.
LevelOutcome playLevel(RulesBoard board, int level, int carried, const Chooser& choose,
                       const Scoring& scoring = Scoring{});

// Plays levels 1 .. maxLevels while they are cleared, dealing each from `random` in turn.
std::vector<LevelOutcome> playGame(GameRandom& random, const Chooser& choose, int maxLevels);
