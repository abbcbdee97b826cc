/*
 * Plays levels by asking a chooser for a cell until the board has no move, then adds the bonus and
 * compares the running total with the target. The board comes in by value, so the caller's copy
 * stays as dealt.
 */
#include "rules/LevelRun.h"

LevelOutcome playLevel(RulesBoard board, const int level, const int carried, const Chooser& choose,
                       const Scoring& scoring) {
    LevelOutcome out;
    out.level = level;
    out.target = levelTarget(level);
    out.scoreBefore = carried;
    while (board.hasMove()) {
        const int removed = board.pop(choose(board));
        if (removed == 0) {
            // A chooser that names no group would never end the level; the first group stands in.
            Cell first;
            board.firstMove(first);
            out.points += scoring.groupPoints(board.pop(first));
        } else {
            out.points += scoring.groupPoints(removed);
        }
        ++out.moves;
    }
    out.left = board.blocksLeft();
    out.bonus = scoring.bonus(out.left);
    out.scoreAfter = carried + out.points + out.bonus;
    // The target is a running total: at level 2 (target 3000), 1200 carried, 1000 points and 5
    // blocks left (bonus 1000) make 3200, which clears it.
    out.cleared = out.scoreAfter >= out.target;
    return out;
}

std::vector<LevelOutcome> playGame(GameRandom& random, const Chooser& choose, const int maxLevels) {
    std::vector<LevelOutcome> levels;
    int score = 0;
    for (int level = 1; level <= maxLevels; ++level) {
        const RulesBoard board = RulesBoard::deal([&random](const int n) { return random.getRandom(n); });
        levels.push_back(playLevel(board, level, score, choose));
        score = levels.back().scoreAfter;
        // The failed level is already in the list, as its last entry.
        if (!levels.back().cleared) {
            break;
        }
    }
    return levels;
}
