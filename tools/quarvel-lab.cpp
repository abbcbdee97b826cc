// quarvel-lab: how hard each level really is. For numbered seeds and each player strength it plays whole
// games by the board's rules (the very rules a test proves equal to the round) and prints, per level, the
// share of games that clear it, the median margin over the target and how far games get; --csv for a
// spreadsheet, --chart for a PNG drawn by gnuplot. --puzzle measures the searcher on the puzzle test scale.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "ToolSupport.h"
#include "lab/LabRun.h"
#include "lab/Players.h"
#include "rules/RulesBoard.h"

namespace {

// Plays seeded games with one or more player strengths and reports how well each does. The words
// of the command line become one Options value, which then selects one of two paths. The normal
// path collects a StrengthTable per strength, prints them all as text or CSV and may draw the same
// tables as a chart. The puzzle path deals its own boards, shares them among threads and prints
// one line of totals per strength. Both paths derive their games from the first seed, so the
// strengths are compared on the same seeds.
const char* const kUsage =
    "usage: quarvel-lab [options]\n"
    "An option's value is the next word or follows '=': --seeds 1000 and --seeds=1000 are the same.\n"
    "  --seeds N          games per strength, from seeds S .. S+N-1 (default 100)\n"
    "  --first-seed S     the first seed (default 1)\n"
    "  --levels L         levels 1 .. L in the table (default 30)\n"
    "  --strengths LIST   comma-separated: hint, greedy, lookahead, nmcs1, nmcs2, nmcs3\n"
    "                     (default hint,greedy,lookahead,nmcs1)\n"
    "  --playouts P       a search's playouts per move (per board with --puzzle); 0 for no limit\n"
    "                     (default 0)\n"
    "  --budget-ms M      a search's wall time per move (per board with --puzzle); 0 for none (default 0)\n"
    "  --jobs J           threads (default: the machine's cores)\n"
    "  --csv              the table as comma-separated values instead of text\n"
    "  --chart FILE       also draws the clear rates as a PNG with gnuplot\n"
    "  --puzzle N         instead: N boards of 15 x 15 in 5 colours, (n-2)^2 per group and 1000 for a\n"
    "                     cleared board; totals and time per board for each strength\n"
    "                     (default strengths greedy,nmcs1,nmcs2,nmcs3)\n";

// Zero and empty are meaningful here: puzzle 0 selects the level table, playouts or budgetMs 0
// sets no limit, and an empty chart draws nothing. Empty strengths are filled in by parse, because
// their default depends on puzzle.
struct Options {
    int seeds = 100;
    unsigned int firstSeed = 1;
    int levels = 30;
    std::vector<std::string> strengths;
    long long playouts = 0;
    long long budgetMs = 0;
    // hardware_concurrency may return 0 when the count is unknown; max turns that into one thread.
    int jobs = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    bool csv = false;
    std::string chart;
    int puzzle = 0;
};

// A new option needs an entry here and a branch of the same name in parse, which passes over a
// name it has no branch for.
const std::vector<cli::CommandLine::Option> kOptions = {
    {"seeds", cli::CommandLine::Takes::Value},    {"first-seed", cli::CommandLine::Takes::Value},
    {"levels", cli::CommandLine::Takes::Value},   {"strengths", cli::CommandLine::Takes::Value},
    {"playouts", cli::CommandLine::Takes::Value}, {"budget-ms", cli::CommandLine::Takes::Value},
    {"jobs", cli::CommandLine::Takes::Value},     {"csv", cli::CommandLine::Takes::Nothing},
    {"chart", cli::CommandLine::Takes::Value},    {"puzzle", cli::CommandLine::Takes::Value},
};

// The callers narrow the result to int or unsigned int, so the high limit they pass must fit the
// type they cast to.
long long number(const cli::CommandLine::Word& word, const long long low, const long long high) {
    long long value = 0;
    if (!cli::CommandLine::wholeNumber(word.value, low, high, value)) {
        throw tools::UsageError("--" + word.option + ": " + word.value + " is not a number from " +
                                std::to_string(low) + " to " + std::to_string(high));
    }
    return value;
}

// Empty items are dropped: "hint,,greedy," gives hint and greedy, and "," gives an empty list, for
// which parse then uses the defaults.
std::vector<std::string> split(const std::string& list) {
    std::vector<std::string> out;
    std::stringstream in(list);
    std::string item;
    while (std::getline(in, item, ',')) {
        if (!item.empty()) {
            out.push_back(item);
        }
    }
    return out;
}

Options parse(const std::vector<cli::CommandLine::Word>& words) {
    Options o;
    for (const cli::CommandLine::Word& w : words) {
        const std::string& a = w.option;
        if (a == "seeds") {
            o.seeds = static_cast<int>(number(w, 1, 10000000));
        } else if (a == "first-seed") {
            o.firstSeed = static_cast<unsigned int>(number(w, 0, 4294967295LL));
        } else if (a == "levels") {
            o.levels = static_cast<int>(number(w, 1, 1000));
        } else if (a == "strengths") {
            o.strengths = split(w.value);
        } else if (a == "playouts") {
            o.playouts = number(w, 0, 1000000000000LL);
        } else if (a == "budget-ms") {
            o.budgetMs = number(w, 0, 86400000LL);
        } else if (a == "jobs") {
            o.jobs = static_cast<int>(number(w, 1, 1024));
        } else if (a == "csv") {
            o.csv = true;
        } else if (a == "chart") {
            if (w.value.empty()) {
                throw tools::UsageError("--chart needs a file");
            }
            o.chart = w.value;
        } else if (a == "puzzle") {
            o.puzzle = static_cast<int>(number(w, 1, 100000));
        }
    }
    // This waits until all words are read, since --puzzle may come after --strengths and decides
    // which default applies.
    if (o.strengths.empty()) {
        o.strengths = o.puzzle > 0 ? std::vector<std::string>{"greedy", "nmcs1", "nmcs2", "nmcs3"}
                                   : std::vector<std::string>{"hint", "greedy", "lookahead", "nmcs1"};
    }
    // Each name is tried once before any game starts, so a misspelt last strength fails at once
    // and not after the earlier ones have played. runPuzzle also relies on this check when it
    // reads a level from the name.
    for (const std::string& s : o.strengths) {
        if (!makePlayer(s)) {
            throw tools::UsageError("unknown strength " + s +
                                    " (hint, greedy, lookahead, nmcs1, nmcs2, nmcs3)");
        }
    }
    return o;
}

PlayerOptions playerOptions(const Options& o) {
    PlayerOptions p;
    p.playoutBudget = o.playouts;
    p.budget = std::chrono::milliseconds(o.budgetMs);
    return p;
}

// The 100.0 comes first so that the division is done in double: 1 of 8 gives 12.5, where whole
// numbers would give 0. An empty whole gives 0 instead of a division by zero.
double percent(const int part, const int whole) {
    return whole > 0 ? 100.0 * part / whole : 0.0;
}

void printText(const std::vector<StrengthTable>& tables) {
    for (const StrengthTable& t : tables) {
        std::printf("%s: %d games, %.3f s per game\n", t.strength.c_str(), t.games, t.secondsPerGame);
        std::printf("%5s %7s %8s %8s %8s %9s %10s %10s\n", "level", "target", "reached", "cleared",
                    "of-reach", "pre-won", "med-margin", "med-points");
        // Levels that no game reached are left out here, while the CSV keeps their rows. "cleared"
        // is a share of all games and "of-reach" a share of those that got to the level: with 100
        // games, 80 reached and 60 cleared, they show 60% and 75%.
        for (const LevelStats& s : t.levels) {
            if (s.reached == 0) {
                continue;
            }
            std::printf("%5d %7d %7.1f%% %7.1f%% %7.1f%% %8.1f%% %10d %10d\n", s.level, s.target,
                        percent(s.reached, t.games), percent(s.cleared, t.games),
                        percent(s.cleared, s.reached), percent(s.wonBeforeTap, s.reached), s.medianMargin,
                        s.medianPoints);
        }
        // max_element returns the end iterator for an empty list, which must not be dereferenced,
        // hence the 0.
        std::printf("levels reached: median %d, best %d\n\n", median(t.lastLevel),
                    t.lastLevel.empty() ? 0 : *std::max_element(t.lastLevel.begin(), t.lastLevel.end()));
    }
}

// The values must keep the order of the header's columns. The two rates are fractions from 0 to 1,
// not percentages as in the text table: 60 cleared of 80 reached prints 0.7500.
void printCsv(const std::vector<StrengthTable>& tables) {
    std::printf(
        "strength,level,target,games,reached,cleared,clear_share,clear_rate_of_reached,won_before_tap,"
        "median_margin,median_points\n");
    for (const StrengthTable& t : tables) {
        for (const LevelStats& s : t.levels) {
            std::printf("%s,%d,%d,%d,%d,%d,%.4f,%.4f,%d,%d,%d\n", t.strength.c_str(), s.level, s.target,
                        t.games, s.reached, s.cleared,
                        t.games > 0 ? static_cast<double>(s.cleared) / t.games : 0.0,
                        s.reached > 0 ? static_cast<double>(s.cleared) / s.reached : 0.0, s.wonBeforeTap,
                        s.medianMargin, s.medianPoints);
        }
    }
}

// The data go inline to gnuplot on its standard input, one block per strength; no file of ours besides
// the PNG is written.
void drawChart(const std::vector<StrengthTable>& tables, const std::string& path, const int levels) {
    std::string script;
    script += "set terminal png size 960,560 font ',11'\n";
    script += "set output '" + path + "'\n";
    script += "set title 'Share of games that clear each level'\n";
    script += "set xlabel 'level'\nset ylabel 'games that clear the level (%)'\n";
    script += "set xrange [1:" + std::to_string(levels) + "]\nset yrange [0:100]\n";
    script += "set xtics 1\nset grid\nset key below\n";
    script += "plot ";
    // Each '-' makes gnuplot read one data block from its input, in the order of the plots. The
    // loop below must therefore write exactly one block per table in this same order, or curves
    // and titles no longer match.
    for (size_t i = 0; i < tables.size(); ++i) {
        script += std::string(i > 0 ? ", " : "") + "'-' using 1:2 with linespoints lw 2 title '" +
                  tables[i].strength + " (" + std::to_string(tables[i].games) + " games)'";
    }
    // The newline ends the plot command; gnuplot takes what follows as data.
    script += "\n";
    for (const StrengthTable& t : tables) {
        for (const LevelStats& s : t.levels) {
            script += std::to_string(s.level) + " " + std::to_string(percent(s.cleared, t.games)) + "\n";
        }
        // A line with a lone "e" closes an inline block; without it the next strength's points
        // would run into this curve.
        script += "e\n";
    }
    FILE* const plot = popen("gnuplot", "w");
    if (plot == nullptr) {
        throw tools::ToolError("cannot start gnuplot");
    }
    std::fwrite(script.data(), 1, script.size(), plot);
    // pclose closes the pipe, which ends gnuplot's input, and waits for it to exit. Any status
    // other than zero becomes an error.
    if (pclose(plot) != 0) {
        throw tools::ToolError("gnuplot failed to draw " + path + " (is gnuplot installed?)");
    }
}

int runPuzzle(const Options& o) {
    const Scoring scoring{Scoring::Kind::Puzzle};
    std::printf("%d boards of 15 x 15, 5 colours, seeds %u ..; (n-2)^2 per group, 1000 for a cleared board\n",
                o.puzzle, o.firstSeed);
    std::printf("%-8s %10s %12s %14s %10s\n", "strength", "total", "s/board", "playouts/s", "cleared");
    for (const std::string& strength : o.strengths) {
        std::vector<int> scores(static_cast<size_t>(o.puzzle));
        std::vector<long long> playouts(static_cast<size_t>(o.puzzle));
        // Threads write neighbouring elements at the same time, which is sound for int. A
        // vector<bool> packs its flags into shared words and would make these writes race.
        std::vector<int> cleared(static_cast<size_t>(o.puzzle));
        std::atomic<int> next{0};
        const auto start = std::chrono::steady_clock::now();
        const auto work = [&] {
            // The atomic counter gives each index to exactly one thread, and a thread that
            // finishes early takes the next board. As each index has its own elements in the
            // presized vectors, no lock is needed.
            for (int i = next++; i < o.puzzle; i = next++) {
                // The seed follows from the index and not from the thread, so every strength meets
                // the same boards whatever the number of jobs. The unsigned sum wraps: after
                // 4294967295 comes seed 0.
                GameRandom random(o.firstSeed + static_cast<unsigned int>(i));
                const RulesBoard board = RulesBoard::dealUniform(random, 15, 15, 5);
                PlayerOptions p = playerOptions(o);
                p.scoring = scoring;
                p.seed = o.firstSeed + static_cast<unsigned int>(i);
                int level = 0;
                if (strength.rfind("nmcs", 0) == 0) {
                    // The level is the last digit of the name: "nmcs2" gives 2. Other strengths
                    // keep level 0 and play move by move below.
                    level = strength.back() - '0';
                }
                if (level > 0) {
                    const SearchResult r = nestedSearch(board, level, p);
                    scores[i] = r.score;
                    playouts[i] = r.playouts;
                    // The search result holds moves and a score but is not asked for the final
                    // board, so the moves are replayed on a copy to see whether any block is left.
                    RulesBoard check = board;
                    for (const Cell c : r.moves) {
                        check.pop(c);
                    }
                    cleared[i] = check.blocksLeft() == 0 ? 1 : 0;
                } else {
                    const std::unique_ptr<Player> player = makePlayer(strength, p);
                    // A target of 0 is passed here, as puzzle boards are judged by score alone.
                    // This branch leaves playouts at 0, so such strengths show a playout rate of
                    // 0.
                    const LevelOutcome out = playLevel(
                        board, 1, 0, [&player](const RulesBoard& b) { return player->choose(b); }, scoring);
                    scores[i] = out.points + out.bonus;
                    cleared[i] = out.left == 0 ? 1 : 0;
                }
            }
        };
        std::vector<std::thread> threads;
        // Counting starts at 1 because the calling thread works too: --jobs 4 starts three
        // threads, --jobs 1 none.
        for (int t = 1; t < o.jobs; ++t) {
            threads.emplace_back(work);
        }
        work();
        // The results may be read only after all threads have joined, and the time taken below
        // then includes the slowest one.
        for (std::thread& t : threads) {
            t.join();
        }
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
        // An int could overflow: by the printed scoring, a board of one colour brings 223^2 + 1000
        // = 50729, and 100000 of those exceed five thousand million.
        long long total = 0;
        long long allPlayouts = 0;
        int allCleared = 0;
        for (int i = 0; i < o.puzzle; ++i) {
            total += scores[i];
            allPlayouts += playouts[i];
            allCleared += cleared[i];
        }
        // This estimates the time one thread spends on a board, not wall time divided by boards:
        // 100 boards in 10 s on 8 jobs give 10 * 8 / 100 = 0.8 s. min leaves out threads beyond
        // the number of boards. The playout rate beside it is for all threads together.
        const double perBoard = took.count() * std::min(o.jobs, o.puzzle) / o.puzzle;
        std::printf("%-8s %10lld %12.3f %14.0f %7d/%d\n", strength.c_str(), total, perBoard,
                    took.count() > 0 ? allPlayouts / took.count() : 0.0, allCleared, o.puzzle);
        // Flushed per strength so that a finished row shows at once, even when the output goes to
        // a pipe or file.
        std::fflush(stdout);
    }
    return 0;
}

int run(const std::vector<cli::CommandLine::Word>& words) {
    const Options o = parse(words);
    // Puzzle mode returns here, so --levels, --csv and --chart have no effect on it.
    if (o.puzzle > 0) {
        return runPuzzle(o);
    }
    std::vector<StrengthTable> tables;
    for (const std::string& strength : o.strengths) {
        tables.push_back(runStrength(strength, o.firstSeed, o.seeds, o.levels, playerOptions(o), o.jobs));
    }
    if (o.csv) {
        printCsv(tables);
    } else {
        printText(tables);
    }
    // Drawn after printing, so a gnuplot error comes when the results have already been passed to
    // standard output.
    if (!o.chart.empty()) {
        drawChart(tables, o.chart, o.levels);
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    return tools::runTool(argc, argv, kUsage, kOptions, run);
}
