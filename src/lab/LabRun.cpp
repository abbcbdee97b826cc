/*
 * Plays whole games with computer players and boils their outcomes down to figures per level.
 * runStrength hands seeds to its threads, each game goes through playLabGame, and tabulate turns
 * the collected outcomes into the table once the threads have joined. Each game makes its own
 * player and random source, so the seed counter and the list of results are what the threads
 * change in common.
 */
#include "lab/LabRun.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>

std::vector<LevelOutcome> playLabGame(const std::string& strength, const unsigned int seed,
                                      const int maxLevels, const PlayerOptions& options) {
    PlayerOptions own = options;
    own.seed = seed;
    const std::unique_ptr<Player> player = makePlayer(strength, own);
    std::vector<LevelOutcome> levels;
    // An unknown strength yields no levels, which tabulate records as last level 0.
    if (!player) {
        return levels;
    }
    GameRandom random(seed);
    int score = 0;
    for (int level = 1; level <= maxLevels; ++level) {
        const RulesBoard board = RulesBoard::deal([&random](const int n) { return random.getRandom(n); });
        player->reset();
        levels.push_back(playLevel(
            board, level, score, [&player](const RulesBoard& b) { return player->choose(b); },
            options.scoring));
        score = levels.back().scoreAfter;
        if (!levels.back().cleared) {
            break;
        }
    }
    return levels;
}

int median(std::vector<int> values) {
    if (values.empty()) {
        return 0;
    }
    // Four values give index (4 - 1) / 2 = 1, the lower middle; five give 2. The empty case has to
    // return earlier, as size() - 1 would wrap around.
    const auto middle = values.begin() + static_cast<long>((values.size() - 1) / 2);
    std::nth_element(values.begin(), middle, values.end());
    return *middle;
}

StrengthTable tabulate(const std::string& strength, const std::vector<std::vector<LevelOutcome>>& games,
                       const int maxLevels) {
    StrengthTable table;
    table.strength = strength;
    table.games = static_cast<int>(games.size());
    std::vector<std::vector<int>> margins(static_cast<size_t>(maxLevels));
    std::vector<std::vector<int>> points(static_cast<size_t>(maxLevels));
    table.levels.resize(static_cast<size_t>(maxLevels));
    for (int level = 1; level <= maxLevels; ++level) {
        table.levels[level - 1].level = level;
        table.levels[level - 1].target = levelTarget(level);
    }
    for (const std::vector<LevelOutcome>& game : games) {
        table.lastLevel.push_back(game.empty() ? 0 : game.back().level);
        for (const LevelOutcome& o : game) {
            if (o.level < 1 || o.level > maxLevels) {
                continue;
            }
            LevelStats& s = table.levels[o.level - 1];
            ++s.reached;
            s.cleared += o.cleared ? 1 : 0;
            s.wonBeforeTap += o.scoreBefore >= o.target ? 1 : 0;
            margins[o.level - 1].push_back(o.scoreAfter - o.target);
            points[o.level - 1].push_back(o.points + o.bonus);
        }
    }
    for (int level = 1; level <= maxLevels; ++level) {
        // A level no game reached has empty lists here, so both its medians are 0.
        table.levels[level - 1].medianMargin = median(margins[level - 1]);
        table.levels[level - 1].medianPoints = median(points[level - 1]);
    }
    return table;
}

StrengthTable runStrength(const std::string& strength, const unsigned int firstSeed, const int seeds,
                          const int maxLevels, const PlayerOptions& options, const int jobs) {
    std::vector<std::vector<LevelOutcome>> games(static_cast<size_t>(std::max(seeds, 0)));
    std::atomic<int> next{0};
    const auto start = std::chrono::steady_clock::now();
    const auto work = [&] {
        // next++ hands each index to one thread, and games already has its full size, so threads
        // write separate slots without a lock and the results stay in seed order.
        for (int i = next++; i < seeds; i = next++) {
            games[i] = playLabGame(strength, firstSeed + static_cast<unsigned int>(i), maxLevels, options);
        }
    };
    std::vector<std::thread> threads;
    // Counts from 1 because the calling thread works too: jobs = 4 starts three threads.
    for (int t = 1; t < std::max(jobs, 1); ++t) {
        threads.emplace_back(work);
    }
    work();
    for (std::thread& t : threads) {
        t.join();
    }
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    StrengthTable table = tabulate(strength, games, maxLevels);
    // Thread time rather than elapsed time per game: 10 seconds on 4 jobs for 20 seeds give 10 * 4
    // / 20 = 2.
    table.secondsPerGame = seeds > 0 ? took.count() * std::max(jobs, 1) / seeds : 0.0;
    return table;
}
