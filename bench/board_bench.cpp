// The board's question whether a group of two is left (asked every second by the no-move test and every
// five by the idle hint): on a full board of singles, where every block is walked, and on dealt boards,
// against a flood fill over a plain table of the same colours doing the same scan.
#include <benchmark/benchmark.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <memory>
#include <vector>

#include "BenchSupport.h"
#include "data/Util.h"
#include "engine/Backend.h"
#include "game/Board.h"
#include "game/GameObjBase.h"
#include "game/ObjControl.h"
#include "game/Slot.h"
#include "scene/Scene.h"
#include "sprite/SpriteList.h"

namespace {

constexpr int kRows = 10;
constexpr int kCols = 9;
constexpr int kDealt = 16;

using Colours = std::array<std::array<int, kCols>, kRows>;

// The reference: the same scan, bottom row first, with an explicit stack over a plain table.
int firstGroupSize(const Colours& colours) {
    for (int row = 0; row < kRows; ++row) {
        for (int col = 0; col < kCols; ++col) {
            const int colour = colours[row][col];
            if (colour == 0) {
                continue;
            }
            std::array<std::array<bool, kCols>, kRows> seen{};
            int stack[kRows * kCols][2];
            int top = 0;
            int size = 0;
            stack[top][0] = row;
            stack[top][1] = col;
            ++top;
            seen[row][col] = true;
            while (top > 0) {
                --top;
                const int r = stack[top][0];
                const int c = stack[top][1];
                ++size;
                const int next[4][2] = {{r + 1, c}, {r - 1, c}, {r, c - 1}, {r, c + 1}};
                for (const auto& n : next) {
                    if (n[0] >= 0 && n[0] < kRows && n[1] >= 0 && n[1] < kCols && !seen[n[0]][n[1]] &&
                        colours[n[0]][n[1]] == colour) {
                        seen[n[0]][n[1]] = true;
                        stack[top][0] = n[0];
                        stack[top][1] = n[1];
                        ++top;
                    }
                }
            }
            if (size >= 2) {
                return size;
            }
        }
    }
    return 0;
}

struct Boards {
    std::unique_ptr<engine::Backend> backend;
    std::unique_ptr<Board> singles;
    Colours singleColours{};
    std::vector<std::unique_ptr<Board>> dealt;
    std::vector<Colours> dealtColours;

    Boards() {
        backend = bench::openRenderer();
        Scene::init(640, 960);
        SpriteList::loadUI();
        singles = deal(1);
        // Two colours in a checkerboard: no block has a neighbour of its own colour.
        for (int row = 0; row < kRows; ++row) {
            for (int col = 0; col < kCols; ++col) {
                GameObjBase* const block = singles->getSlot(row, col)->getChip();
                block->setColor((row + col) % 2 == 0 ? 1 : 2);
                singleColours[row][col] = block->getColor();
            }
        }
        for (int seed = 2; seed < 2 + kDealt; ++seed) {
            dealt.push_back(deal(static_cast<unsigned int>(seed)));
            dealtColours.push_back(coloursOf(*dealt.back()));
        }
    }

    // Boards share the registry; each keeps its own cells, so each can be asked on its own.
    static std::unique_ptr<Board> deal(const unsigned int seed) {
        Util::seedRandom(seed);
        auto board = std::make_unique<Board>();
        board->init();
        return board;
    }

    static Colours coloursOf(const Board& board) {
        Colours c{};
        for (int row = 0; row < kRows; ++row) {
            for (int col = 0; col < kCols; ++col) {
                c[row][col] = board.getSlot(row, col)->getChip()->getColor();
            }
        }
        return c;
    }
};

Boards& boards() {
    static Boards b;
    return b;
}

std::vector<double> singlesSamples;
std::vector<double> singlesReferenceSamples;
std::vector<double> dealtSamples;
std::vector<double> dealtReferenceSamples;

void BM_TouchListSingles(benchmark::State& state) {
    const Board& board = *boards().singles;
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        benchmark::DoNotOptimize(board.getAnableTouchList());
    }
    bench::record(singlesSamples, start, state, 1);
}

void BM_ReferenceSingles(benchmark::State& state) {
    const Colours& colours = boards().singleColours;
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        benchmark::DoNotOptimize(firstGroupSize(colours));
    }
    bench::record(singlesReferenceSamples, start, state, 1);
}

void BM_TouchListDealt(benchmark::State& state) {
    const auto& all = boards().dealt;
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        for (const auto& board : all) {
            benchmark::DoNotOptimize(board->getAnableTouchList());
        }
    }
    bench::record(dealtSamples, start, state, kDealt);
}

void BM_ReferenceDealt(benchmark::State& state) {
    const auto& all = boards().dealtColours;
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        for (const Colours& colours : all) {
            benchmark::DoNotOptimize(firstGroupSize(colours));
        }
    }
    bench::record(dealtReferenceSamples, start, state, kDealt);
}

BENCHMARK(BM_TouchListSingles)->MinTime(0.2)->Repetitions(5)->Unit(benchmark::kNanosecond);
BENCHMARK(BM_ReferenceSingles)->MinTime(0.2)->Repetitions(5)->Unit(benchmark::kNanosecond);
BENCHMARK(BM_TouchListDealt)->MinTime(0.2)->Repetitions(5)->Unit(benchmark::kNanosecond);
BENCHMARK(BM_ReferenceDealt)->MinTime(0.2)->Repetitions(5)->Unit(benchmark::kNanosecond);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    // The GL context, the block sprites and the boards are made before anything is timed.
    boards();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    const double singles = bench::median(singlesSamples);
    const double singlesRef = bench::median(singlesReferenceSamples);
    const double dealt = bench::median(dealtSamples);
    const double dealtRef = bench::median(dealtReferenceSamples);
    std::printf("touchable group on a board of singles %.0f ns; plain flood fill %.0f ns (%.2fx)\n", singles,
                singlesRef, singlesRef > 0 ? singles / singlesRef : 0.0);
    std::printf("touchable group on a dealt board %.0f ns; plain flood fill %.0f ns (%.2fx)\n", dealt,
                dealtRef, dealtRef > 0 ? dealt / dealtRef : 0.0);
    ObjControl::clear();
    return 0;
}
