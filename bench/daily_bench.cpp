// The daily board's cost on the server: the replay of a day's longest legal game (the most taps a search
// finds on that board) against the whole of a submission's request through the exchange on a SQLite file
// (base64, the package, the replay, the entry's commit and the standings read back), and how many
// submissions a second that makes for one process.
#include <benchmark/benchmark.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "Exchange.h"
#include "Store.h"
#include "data/OutputStream.h"
#include "rules/DailyBoard.h"
#include "rules/Scoring.h"

namespace {

constexpr int kThreads = 8;
// Each timed submission uses up one body from a fresh account, so the iteration counts are fixed
// and main can prepare exactly enough of them.
constexpr int kSingleIterations = 1000;
// Counted per thread: 8 threads of 125 make 1000 submissions a repetition, as many as the
// single-threaded run.
constexpr int kThreadIterations = 125;
// Entries of other players on the day before the first measured one.
constexpr int kOthers = 10000;
constexpr int kRepetitions = 3;
// Random games searched for the longest one.
constexpr int kSearches = 20000;

// The one day everything here uses: the board searched, the submissions, the other players'
// entries and the exchange's clock.
const std::int64_t kDay = daily::dayNumber(2027, 1, 4);

struct Longest {
    std::vector<Cell> taps;
    int score = 0;
};

// Random play that prefers the smallest groups: long games, the longest of many kept.
Longest longestGame(const std::int64_t day) {
    Longest best;
    // A fixed seed makes every run of the program search the same games. It must not be zero,
    // because the xorshift steps below would then return zero forever.
    std::uint32_t state = 12345;
    const auto next = [&state] {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return state;
    };
    std::vector<RulesBoard::Move> moves;
    for (int i = 0; i < kSearches; ++i) {
        RulesBoard board = daily::dailyBoard(day);
        std::vector<Cell> taps;
        while (true) {
            board.moves(moves);
            if (moves.empty()) {
                break;
            }
            int smallest = moves.front().size;
            for (const RulesBoard::Move& m : moves) {
                smallest = std::min(smallest, m.size);
            }
            // All the moves that tie for the smallest size, so that the pick among them is random
            // and the searches differ.
            std::vector<Cell> pairs;
            for (const RulesBoard::Move& m : moves) {
                if (m.size == smallest) {
                    pairs.push_back(m.cell);
                }
            }
            // About one tap in eight is any legal move, so the search isn't held to the smallest
            // groups; the others come from the smallest size on the board at that moment, which is
            // not always two.
            const Cell tap =
                next() % 8 == 0 ? moves[next() % moves.size()].cell : pairs[next() % pairs.size()];
            board.pop(tap);
            taps.push_back(tap);
        }
        // Strictly longer, so among games of equal length the first one found stays.
        if (taps.size() > best.taps.size()) {
            best.taps = taps;
        }
    }
    best.score = daily::replayDaily(day, best.taps).score;
    return best;
}

// What the benchmarks share. main fills it before any of them runs; afterwards only the body
// counter changes here, while the store takes the entries. The exchange is built on a reference to
// the store, so the store has to outlive it.
struct World {
    std::string folder;
    std::unique_ptr<server::Store> store;
    std::unique_ptr<server::Exchange> exchange;
    Longest longest;
    // One submission body per fresh account, taken in turn.
    std::vector<std::string> bodies;
    // Atomic because the eight threads draw from it at once, and no two may get the same index.
    std::atomic<size_t> nextBody{0};
    // A body main has already had accepted once, kept out of `bodies`.
    std::string resend;
};

World& world() {
    static World w;
    return w;
}

// Builds the request body for one account. The order and width of the writes are the package's
// format: id, day, name, score, the number of taps as a short, then a row and a column for each
// tap.
std::string submission(const std::string& id, const Longest& game) {
    OutputStream out;
    out.writeUTF(id);
    out.writeInt(static_cast<int>(kDay));
    out.writeUTF("Bench Player");
    out.writeInt(game.score);
    out.writeShort(static_cast<int>(game.taps.size()));
    for (const Cell tap : game.taps) {
        out.writeChar(tap.row);
        out.writeChar(tap.col);
    }
    std::string bytes(static_cast<size_t>(out.getSize()), '\0');
    out.getBuf(bytes.data(), static_cast<unsigned>(bytes.size()));
    return server::Exchange::encode(1, bytes);
}

std::mutex samplesMutex;
std::vector<double> replaySamples;
std::vector<double> submitSamples;
std::vector<double> threadedSamples;
std::vector<double> resendSamples;

// Takes a copy, so sorting leaves the caller's samples in order. Three repetitions give the middle
// one; an even count gives the upper of the two in the middle. No samples, as when a filter leaves
// a benchmark out, give 0, which main checks before dividing.
double median(std::vector<double> samples) {
    if (samples.empty()) {
        return 0.0;
    }
    std::sort(samples.begin(), samples.end());
    return samples[samples.size() / 2];
}

// Nanoseconds per operation since `start`, for repetitions long enough to count.
void record(std::vector<double>& samples, const std::chrono::steady_clock::time_point start,
            const benchmark::State& state, const double operations) {
    const double elapsed =
        std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count();
    if (state.iterations() >= 10) {
        const std::lock_guard<std::mutex> lock(samplesMutex);
        samples.push_back(elapsed / operations);
    }
}

void BM_ReplayLongestGame(benchmark::State& state) {
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        benchmark::DoNotOptimize(daily::replayDaily(kDay, world().longest.taps));
    }
    record(replaySamples, start, state, static_cast<double>(state.iterations()));
}

// Hands requests straight to the exchange in this process, so no socket or HTTP time is in the
// figure.
void submit(benchmark::State& state, std::vector<double>& samples) {
    World& w = world();
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        const size_t i = w.nextBody.fetch_add(1);
        const server::Reply reply =
            w.exchange->handle(server::Port::User, "POST", "/daily", w.bodies[i % w.bodies.size()]);
        if (reply.status != 200) {
            state.SkipWithError(("a submission was refused: " + reply.body).c_str());
            break;
        }
    }
    // Every thread's iterations over the wall time of the first, which started with them all.
    if (state.thread_index() == 0) {
        // The iteration count is this thread's own, so it is multiplied by the threads: 125 x 8 =
        // 1000 operations.
        record(samples, start, state, static_cast<double>(state.iterations()) * state.threads());
    }
}

void BM_SubmitThroughExchange(benchmark::State& state) {
    // Registered twice below, with one thread and with eight; the thread count decides which
    // samples a run adds to.
    submit(state, state.threads() == 1 ? submitSamples : threadedSamples);
}

void BM_ResendThroughExchange(benchmark::State& state) {
    World& w = world();
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        benchmark::DoNotOptimize(w.exchange->handle(server::Port::User, "POST", "/daily", w.resend));
    }
    record(resendSamples, start, state, static_cast<double>(state.iterations()));
}

BENCHMARK(BM_ReplayLongestGame)->MinTime(0.3)->Repetitions(kRepetitions)->Unit(benchmark::kMicrosecond);
// Real time, because a commit can wait on the disk, and CPU time would leave that wait out.
BENCHMARK(BM_SubmitThroughExchange)
    ->Iterations(kSingleIterations)
    ->Repetitions(kRepetitions)
    ->Unit(benchmark::kMicrosecond)
    ->UseRealTime();
BENCHMARK(BM_SubmitThroughExchange)
    ->Threads(kThreads)
    ->Iterations(kThreadIterations)
    ->Repetitions(kRepetitions)
    ->Unit(benchmark::kMicrosecond)
    ->UseRealTime();
BENCHMARK(BM_ResendThroughExchange)->MinTime(0.3)->Repetitions(kRepetitions)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    World& w = world();
    // mkdtemp replaces the six X's in place, so afterwards the string holds the real path.
    std::string folder = (std::filesystem::temp_directory_path() / "quarvel-daily-bench-XXXXXX").string();
    if (mkdtemp(folder.data()) == nullptr) {
        std::fprintf(stderr, "cannot make a temporary folder\n");
        return 1;
    }
    w.folder = folder;
    w.longest = longestGame(kDay);
    std::printf("%s: the longest of %d games that prefer the smallest groups has %zu taps (score %d)\n",
                daily::dayName(kDay).c_str(), kSearches, w.longest.taps.size(), w.longest.score);
    w.store = server::openStore(w.folder + "/server.db");
    // Midday of the day.
    w.exchange = std::make_unique<server::Exchange>(*w.store, [] { return kDay * 86400 + 43200; });
    // 3 x (1000 + 8 x 125) = 6000 timed submissions, and one more for the resend.
    const size_t accounts =
        static_cast<size_t>(kRepetitions) * (kSingleIterations + kThreads * kThreadIterations) + 1;
    for (size_t i = 0; i < accounts; ++i) {
        w.bodies.push_back(submission(w.store->createAccount("bench", 0), w.longest));
    }
    // The others' scores spread over what the day's players make.
    for (int i = 0; i < kOthers; ++i) {
        const std::string other = w.store->createAccount("bench", 0);
        // Scores run from 1000 to 6999: entry 0 gets 1000, entry 1 gets 1000 + 7919 % 6000 = 2919.
        // 7919 shares no factor with 6000, so the first 6000 entries all differ and the other 4000
        // repeat scores.
        w.store->enterDaily(other, kDay, "Other Player", 1000 + (i * 7919) % 6000, std::to_string(i), 0);
    }
    w.resend = w.bodies.back();
    w.bodies.pop_back();
    // Sent once untimed: it shows that the game is accepted before anything is measured, and it
    // puts in place the entry that the resend benchmark finds again.
    if (w.exchange->handle(server::Port::User, "POST", "/daily", w.resend).status != 200) {
        std::fprintf(stderr, "the longest game was refused\n");
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    const double replay = median(replaySamples);
    const double single = median(submitSamples);
    const double threaded = median(threadedSamples);
    const double resend = median(resendSamples);
    std::printf("replay of the longest game (%zu taps): %.1f us, %.0f verifications a second on one core\n",
                w.longest.taps.size(), replay / 1e3, replay > 0 ? 1e9 / replay : 0.0);
    // The threaded sample is wall time per submission over all threads together, so 1e9 divided by
    // it is already the rate of the whole process and is not multiplied by 8.
    std::printf(
        "a whole submission through the exchange on SQLite, on a day of %d to %zu entries: %.1f us on one "
        "thread (the replay %.0f%% of it), %.0f submissions a second; with %d threads %.0f a second\n",
        kOthers, kOthers + accounts, single / 1e3, single > 0 ? 100.0 * replay / single : 0.0,
        single > 0 ? 1e9 / single : 0.0, kThreads, threaded > 0 ? 1e9 / threaded : 0.0);
    std::printf("a resend (replayed, found, standings read): %.1f us (the replay %.0f%% of it)\n",
                resend / 1e3, resend > 0 ? 100.0 * replay / resend : 0.0);
    // The exchange goes first because it refers to the store, and the store goes before its folder
    // is removed.
    w.exchange.reset();
    w.store.reset();
    std::filesystem::remove_all(w.folder);
    return 0;
}
