// Playouts per second: the same work (deal a level from a seed, tap the hint's group until no group is
// left) on the game's own board classes, run headless on the virtual clock until every block has landed,
// and on the rules library the lab plays on. Then the searcher on 15 x 15 puzzle boards beside greedy play
// (quarvel-lab --puzzle runs the full set of 20 and the deeper levels).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <vector>

#include "BenchSupport.h"
#include "data/SystemTime.h"
#include "data/Util.h"
#include "engine/Backend.h"
#include "game/Board.h"
#include "game/GameObjBase.h"
#include "game/ObjControl.h"
#include "game/PopBubble.h"
#include "game/Slot.h"
#include "lab/Players.h"
#include "rules/LevelRun.h"
#include "rules/RulesBoard.h"
#include "scene/Scene.h"
#include "sprite/SpriteList.h"

namespace {

constexpr int kSeeds = 4;

std::unique_ptr<engine::Backend>& backend() {
    static std::unique_ptr<engine::Backend> b;
    return b;
}

// Every block stands in its cell and no empty column is left of one with blocks.
bool settled(const Board& board) {
    if (!board.checkAllPause()) {
        return false;
    }
    for (GameObjBase* const obj : ObjControl::getGameList()) {
        if (obj->getType() == PopBubble::TYPE && !obj->dead && !obj->isStop()) {
            return false;
        }
    }
    bool emptySeen = false;
    for (int col = 0; col < Board::maxCol; ++col) {
        const bool empty = board.checkNullCol(col);
        if (!empty && emptySeen) {
            return false;
        }
        emptySeen = emptySeen || empty;
    }
    return true;
}

// One playout on the game's classes; returns the taps made.
int gamePlayout(const unsigned int seed) {
    ObjControl::clear();
    Util::seedRandom(seed);
    Board board;
    board.init();
    int taps = 0;
    for (int frames = 0; frames < 100000; ++frames) {
        if (settled(board)) {
            const std::vector<GameObjBase*> group = board.getAnableTouchList();
            if (group.empty()) {
                break;
            }
            // A tap hits a sprite where it was last drawn.
            ObjControl::drawObjList();
            board.touchDown(group.front()->x, group.front()->y);
            ++taps;
        }
        ObjControl::updataObjList(0);
        board.updata(0);
    }
    ObjControl::clear();
    return taps;
}

int rulesPlayout(const unsigned int seed) {
    GameRandom random(seed);
    const RulesBoard board = RulesBoard::deal([&random](const int n) { return random.getRandom(n); });
    const LevelOutcome out = playLevel(board, 1, 0, [](const RulesBoard& b) {
        Cell c;
        b.firstMove(c);
        return c;
    });
    return out.moves;
}

std::vector<double> gameSamples;
std::vector<double> rulesSamples;

void BM_GameBoardPlayout(benchmark::State& state) {
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        for (unsigned int seed = 1; seed <= kSeeds; ++seed) {
            benchmark::DoNotOptimize(gamePlayout(seed));
        }
    }
    bench::record(gameSamples, start, state, kSeeds);
}

void BM_RulesPlayout(benchmark::State& state) {
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        for (unsigned int seed = 1; seed <= kSeeds; ++seed) {
            benchmark::DoNotOptimize(rulesPlayout(seed));
        }
    }
    bench::record(rulesSamples, start, state, kSeeds);
}

BENCHMARK(BM_GameBoardPlayout)->Iterations(10)->Repetitions(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RulesPlayout)->MinTime(0.2)->Repetitions(3)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    backend() = bench::openRenderer();
    Scene::init(640, 960);
    SpriteList::loadUI();
    // The blocks move by the frame time, as after the launch's sampling.
    SystemTime::deltaTime = 1.0f / 60.0f;
    // Both sides tap the same groups of the same boards.
    for (unsigned int seed = 1; seed <= kSeeds; ++seed) {
        if (gamePlayout(seed) != rulesPlayout(seed)) {
            std::fprintf(stderr, "seed %u: the game and the rules made different numbers of taps\n", seed);
            return 1;
        }
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    const double game = bench::median(gameSamples);
    const double rules = bench::median(rulesSamples);
    std::printf("playouts per second: game's board classes %.1f, rules library %.0f (%.0fx)\n",
                game > 0 ? 1e9 / game : 0.0, rules > 0 ? 1e9 / rules : 0.0, rules > 0 ? game / rules : 0.0);

    PlayerOptions options;
    options.scoring = Scoring{Scoring::Kind::Puzzle};
    constexpr unsigned int kBoards = 5;
    long greedyTotal = 0;
    long nestedTotal = 0;
    double greedySeconds = 0.0;
    double nestedSeconds = 0.0;
    for (unsigned int seed = 1; seed <= kBoards; ++seed) {
        GameRandom random(seed);
        const RulesBoard board = RulesBoard::dealUniform(random, 15, 15, 5);
        auto start = std::chrono::steady_clock::now();
        const std::unique_ptr<Player> greedy = makePlayer("greedy", options);
        const LevelOutcome out = playLevel(
            board, 1, 0, [&greedy](const RulesBoard& b) { return greedy->choose(b); }, options.scoring);
        greedySeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        greedyTotal += out.points + out.bonus;
        options.seed = seed;
        start = std::chrono::steady_clock::now();
        nestedTotal += nestedSearch(board, 1, options).score;
        nestedSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    std::printf(
        "%u puzzle boards (15 x 15, 5 colours, (n-2)^2, 1000 for a clear board): greedy %ld "
        "(%.4f s a board), nested Monte Carlo level 1 %ld (%.3f s a board, %.1fx greedy's score)\n",
        kBoards, greedyTotal, greedySeconds / kBoards, nestedTotal, nestedSeconds / kBoards,
        greedyTotal > 0 ? static_cast<double>(nestedTotal) / greedyTotal : 0.0);
    return 0;
}
