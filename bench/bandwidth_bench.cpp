// The machine's memory bandwidth as a frame sees it: a surface-sized picture (640 x 960 RGBA, 2.4 MB)
// copied with memcpy and filled with memset, and the same for 64 MB, which no cache holds. The frame
// benchmarks set their pixels against these figures: a frame that reads and writes B bytes cannot take
// less than B over the copy rate.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <vector>

namespace {

constexpr int64_t kSurfaceBytes = 640 * 960 * 4;
constexpr int64_t kUncachedBytes = 64 << 20;

// Bytes per second here count what is read and what is written: a copy of a surface moves two of them.
void Copy(benchmark::State& state) {
    const auto bytes = static_cast<size_t>(state.range(0));
    std::vector<uint8_t> from(bytes, 1);
    std::vector<uint8_t> to(bytes, 2);
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), bytes);
        benchmark::DoNotOptimize(to.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * 2 * state.range(0));
}
BENCHMARK(Copy)->Arg(kSurfaceBytes)->Arg(kUncachedBytes)->Unit(benchmark::kMicrosecond);

void Fill(benchmark::State& state) {
    const auto bytes = static_cast<size_t>(state.range(0));
    std::vector<uint8_t> to(bytes, 2);
    uint8_t value = 0;
    for (auto _ : state) {
        std::memset(to.data(), ++value, bytes);
        benchmark::DoNotOptimize(to.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * state.range(0));
}
BENCHMARK(Fill)->Arg(kSurfaceBytes)->Arg(kUncachedBytes)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
