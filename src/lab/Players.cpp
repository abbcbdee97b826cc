#include "lab/Players.h"

#include <algorithm>
#include <cstdint>

namespace {

using Clock = std::chrono::steady_clock;

class HintPlayer : public Player {
public:
    Cell choose(const RulesBoard& board) override {
        Cell cell;
        board.firstMove(cell);
        return cell;
    }
};

class GreedyPlayer : public Player {
public:
    Cell choose(const RulesBoard& board) override {
        board.moves(list);
        const auto best = std::max_element(list.begin(), list.end(),
                                           [](const auto& a, const auto& b) { return a.size < b.size; });
        return best->cell;
    }

private:
    std::vector<RulesBoard::Move> list;
};

// The value of a move is its points plus the best single group after it, or the bonus when it ends the
// board.
class LookaheadPlayer : public Player {
public:
    explicit LookaheadPlayer(const Scoring& s) : scoring(s) {}
    Cell choose(const RulesBoard& board) override {
        std::vector<RulesBoard::Move> first;
        board.moves(first);
        Cell best = first.front().cell;
        int bestValue = -1;
        for (const RulesBoard::Move& m : first) {
            RulesBoard after = board;
            int value = scoring.groupPoints(after.pop(m.cell));
            after.moves(next);
            if (next.empty()) {
                value += scoring.bonus(after.blocksLeft());
            } else {
                int most = 0;
                for (const RulesBoard::Move& n : next) {
                    most = std::max(most, n.size);
                }
                value += scoring.groupPoints(most);
            }
            if (value > bestValue) {
                bestValue = value;
                best = m.cell;
            }
        }
        return best;
    }

private:
    Scoring scoring;
    std::vector<RulesBoard::Move> next;
};

// Nested Monte Carlo search: level 0 is a random playout; level k tries every move, judges each by a
// level k - 1 search, keeps the best sequence seen so far and follows it one move at a time.
class Nested {
public:
    Nested(const PlayerOptions& o) : options(o), state(o.seed * 2654435761u + 0x9e3779b9u) {
        if (state == 0) {
            state = 1;
        }
    }

    void startClock() {
        deadline = options.budget.count() > 0 ? Clock::now() + options.budget : Clock::time_point::max();
        checks = 0;
        late = false;
        startPlayouts = playouts;
    }

    // The best total reachable from `board` (its points so far not included) and its moves.
    int search(RulesBoard board, const int level, std::vector<Cell>& best) {
        if (level <= 0 || pastDeadline()) {
            return playout(board, best);
        }
        best.clear();
        int bestScore = -1;
        std::vector<Cell> played;
        int gained = 0;
        std::vector<RulesBoard::Move> list;
        std::vector<Cell> tail;
        while (true) {
            board.moves(list);
            if (list.empty()) {
                const int total = gained + options.scoring.bonus(board.blocksLeft());
                if (total > bestScore) {
                    bestScore = total;
                    best = played;
                }
                break;
            }
            for (const RulesBoard::Move& m : list) {
                RulesBoard after = board;
                const int points = options.scoring.groupPoints(after.pop(m.cell));
                const int total = gained + points + search(after, level - 1, tail);
                if (total > bestScore) {
                    bestScore = total;
                    best = played;
                    best.push_back(m.cell);
                    best.insert(best.end(), tail.begin(), tail.end());
                }
            }
            // Follow the best sequence known from here.
            const Cell next = best[played.size()];
            gained += options.scoring.groupPoints(board.pop(next));
            played.push_back(next);
        }
        return bestScore;
    }

    long long playouts = 0;

private:
    bool pastDeadline() {
        if (late) {
            return true;
        }
        if (options.playoutBudget > 0 && playouts - startPlayouts >= options.playoutBudget) {
            late = true;
            return true;
        }
        if (deadline == Clock::time_point::max()) {
            return false;
        }
        if (++checks % 64 == 0 && Clock::now() >= deadline) {
            late = true;
        }
        return late;
    }

    uint32_t next() {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return state;
    }

    // Random groups, but not of the colour that was commonest at the start while another is left: keeping
    // one colour together for a large final group is what makes these boards score.
    int playout(RulesBoard board, std::vector<Cell>& moves) {
        ++playouts;
        moves.clear();
        int counts[256] = {};
        for (int k = 0; k < board.cols(); ++k) {
            for (int r = 0; r < board.rows(); ++r) {
                ++counts[board.at(r, k)];
            }
        }
        int tabu = 1;
        for (int c = 2; c < 256; ++c) {
            tabu = counts[c] > counts[tabu] ? c : tabu;
        }
        int total = 0;
        while (true) {
            board.moves(list);
            if (list.empty()) {
                break;
            }
            int allowed = 0;
            for (const RulesBoard::Move& m : list) {
                allowed += board.at(m.cell.row, m.cell.col) != tabu ? 1 : 0;
            }
            Cell c = list[next() % list.size()].cell;
            if (allowed > 0) {
                uint32_t pick = next() % static_cast<uint32_t>(allowed);
                for (const RulesBoard::Move& m : list) {
                    if (board.at(m.cell.row, m.cell.col) != tabu && pick-- == 0) {
                        c = m.cell;
                        break;
                    }
                }
            }
            moves.push_back(c);
            total += options.scoring.groupPoints(board.pop(c));
        }
        return total + options.scoring.bonus(board.blocksLeft());
    }

    PlayerOptions options;
    uint32_t state;
    Clock::time_point deadline = Clock::time_point::max();
    long checks = 0;
    long long startPlayouts = 0;
    bool late = false;
    std::vector<RulesBoard::Move> list;
};

// Searches again before every move with its budget, but keeps the best line found so far: a search that
// finds less than the rest of that line does not replace it.
class NestedPlayer : public Player {
public:
    NestedPlayer(const int l, const PlayerOptions& o) : level(l), options(o), nested(o) {}

    Cell choose(const RulesBoard& board) override {
        const int planned = follow(board);
        nested.startClock();
        std::vector<Cell> found;
        const int score = nested.search(board, level, found);
        if (score > planned || plan.empty()) {
            plan = found;
        }
        const Cell next = plan.front();
        plan.erase(plan.begin());
        return next;
    }
    void reset() override { plan.clear(); }

private:
    // The total the kept line still reaches on this board, or -1 when it no longer fits.
    int follow(const RulesBoard& board) {
        RulesBoard copy = board;
        int total = 0;
        for (const Cell c : plan) {
            const int removed = copy.pop(c);
            if (removed == 0) {
                plan.clear();
                return -1;
            }
            total += options.scoring.groupPoints(removed);
        }
        if (copy.hasMove()) {
            plan.clear();
            return -1;
        }
        return total + options.scoring.bonus(copy.blocksLeft());
    }

    int level;
    PlayerOptions options;
    Nested nested;
    std::vector<Cell> plan;
};

}  // namespace

const std::vector<std::string>& playerStrengths() {
    static const std::vector<std::string> names = {"hint", "greedy", "lookahead", "nmcs1", "nmcs2", "nmcs3"};
    return names;
}

std::unique_ptr<Player> makePlayer(const std::string& strength, const PlayerOptions& options) {
    if (strength == "hint") {
        return std::make_unique<HintPlayer>();
    }
    if (strength == "greedy") {
        return std::make_unique<GreedyPlayer>();
    }
    if (strength == "lookahead") {
        return std::make_unique<LookaheadPlayer>(options.scoring);
    }
    for (int level = 1; level <= 3; ++level) {
        if (strength == "nmcs" + std::to_string(level)) {
            return std::make_unique<NestedPlayer>(level, options);
        }
    }
    return nullptr;
}

SearchResult nestedSearch(const RulesBoard& board, const int level, const PlayerOptions& options) {
    Nested nested(options);
    nested.startClock();
    SearchResult result;
    result.score = nested.search(board, level, result.moves);
    result.playouts = nested.playouts;
    return result;
}
