// Players of several strengths for the rules board, from the game's own hint to a nested Monte Carlo
// search. The lab plays whole games with them; the desktop host's autoplay taps what they choose.
#pragma once

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "rules/RulesBoard.h"
#include "rules/Scoring.h"

class Player {
public:
    virtual ~Player() = default;
    // A cell of the group to tap; the board has a move.
    virtual Cell choose(const RulesBoard& board) = 0;
    // Forget what was planned for the previous board (a new level starts).
    virtual void reset() {}
};

struct PlayerOptions {
    Scoring scoring;
    // Seeds the searcher's own playouts; the deal never draws from it.
    unsigned int seed = 1;
    // Wall time a search may take per move; 0 for none (a full search).
    std::chrono::microseconds budget{0};
    // Playouts a search may run per move; 0 for no limit. Unlike time, it gives the same game on any machine.
    long long playoutBudget = 0;
};

// "hint" (the first group of the game's hint, as today's autoplay taps), "greedy" (the largest group),
// "lookahead" (the best of this group and the best next one), "nmcs1" .. "nmcs3" (nested Monte Carlo
// search of that level). Null for any other name.
std::unique_ptr<Player> makePlayer(const std::string& strength, const PlayerOptions& options = {});
const std::vector<std::string>& playerStrengths();

// The nested Monte Carlo search on its own, for the puzzle benchmark: the best total found from `board`
// and the moves that reach it.
struct SearchResult {
    int score = 0;
    std::vector<Cell> moves;
    long long playouts = 0;
};
SearchResult nestedSearch(const RulesBoard& board, int level, const PlayerOptions& options);
