// The settings store's flush, a whole-file atomic replace that runs on every record save and on every frame
// while the life timer runs, against the cheapest durable write of the same bytes (rewrite one file in
// place and sync it), measured in the same run so that the ratio is what counts; and the per-frame save of
// the life record as the game makes it, when its bytes are unchanged (nothing to write) and when they
// changed, with the p50, p99 and worst of each.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "data/LifeDB.h"
#include "engine/FileSettingsStore.h"
#include "engine/SettingsStore.h"

namespace {

using Clock = std::chrono::steady_clock;

class ScratchDir {
public:
    ScratchDir() {
        std::string pattern = "/tmp/quarvel-settings-bench-XXXXXX";
        path_ = ::mkdtemp(pattern.data()) ? pattern : "";
    }
    ~ScratchDir() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    const std::string& path() const { return path_; }

private:
    std::string path_;
};

// Base64 text with CR LF after every 76 characters, as the records are stored.
std::string recordText(const size_t length, const unsigned seed) {
    static const char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::mt19937 random(seed);
    std::string text;
    while (text.size() < length) {
        text += (text.size() + 2) % 78 == 0 ? "\r\n" : std::string(1, alphabet[random() % 64]);
    }
    text.resize(length);
    return text;
}

// The game's records at their usual sizes.
const std::vector<std::pair<const char*, size_t>> kRecords = {
    {"user_db", 120}, {"user_db2", 100}, {"pop_db", 100},   {"g_db", 100},
    {"l_db", 140},    {"ad_db", 1400},   {"note_db", 3000},
};

double medianMicros(std::vector<double> samples) {
    if (samples.empty()) {
        return 0.0;
    }
    std::nth_element(samples.begin(), samples.begin() + samples.size() / 2, samples.end());
    return samples[samples.size() / 2];
}

double micros(const Clock::time_point start) {
    return std::chrono::duration<double, std::micro>(Clock::now() - start).count();
}

double flushMedian = 0.0;
double referenceMedian = 0.0;

struct Spread {
    double p50 = 0.0;
    double p99 = 0.0;
    double max = 0.0;
};

Spread spreadOf(std::vector<double> samples) {
    if (samples.empty()) {
        return {};
    }
    std::sort(samples.begin(), samples.end());
    const auto at = [&samples](const double q) {
        return samples[std::min(samples.size() - 1,
                                static_cast<size_t>(q * static_cast<double>(samples.size())))];
    };
    return {at(0.50), at(0.99), samples.back()};
}

// Indexed by the benchmark's argument: 0 unchanged, 1 changed.
Spread frameSave[2];

void fill(engine::FileSettingsStore& store) {
    unsigned seed = 1;
    for (const auto& record : kRecords) {
        store.setString(record.first, recordText(record.second, seed++));
    }
}

void BM_StoreFlush(benchmark::State& state) {
    const ScratchDir dir;
    engine::FileSettingsStore store(dir.path());
    fill(store);
    // The life record is the one saved every frame; two versions so that every flush writes a change.
    const std::string lifeRecords[2] = {recordText(140, 100), recordText(140, 101)};
    std::vector<double> samples;
    size_t round = 0;
    for (auto _ : state) {
        store.setString("l_db", lifeRecords[round++ % 2]);
        const Clock::time_point start = Clock::now();
        const bool flushed = store.flush();
        samples.push_back(micros(start));
        if (!flushed) {
            state.SkipWithError("flush failed");
            break;
        }
    }
    flushMedian = medianMicros(samples);
    state.counters["median_us"] = flushMedian;
}

void BM_RewriteAndSync(benchmark::State& state) {
    const ScratchDir dir;
    std::string bytes;
    {
        engine::FileSettingsStore store(dir.path());
        fill(store);
        store.flush();
        std::ifstream in(store.path(), std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    const bool dataOnly = state.range(0) != 0;
    const std::string path = dir.path() + "/reference";
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    std::vector<double> samples;
    for (auto _ : state) {
        const Clock::time_point start = Clock::now();
        const bool written =
            ::pwrite(fd, bytes.data(), bytes.size(), 0) == static_cast<ssize_t>(bytes.size()) &&
            (dataOnly ? ::fdatasync(fd) : ::fsync(fd)) == 0;
        samples.push_back(micros(start));
        if (!written) {
            state.SkipWithError("write failed");
            break;
        }
    }
    ::close(fd);
    const double median = medianMicros(samples);
    if (!dataOnly) {
        referenceMedian = median;
    }
    state.counters["median_us"] = median;
    state.counters["bytes"] = static_cast<double>(bytes.size());
}

// LifeDB::saveRMS, as the host layer's life timer calls it on each frame of the second after every 30 s:
// the record encoded, stored and flushed. Unchanged, the timer's whole seconds stay the same from frame to
// frame, as on 59 of those 60 frames; changed, every save carries a new timer value.
void BM_FrameSave(benchmark::State& state) {
    const bool changes = state.range(0) != 0;
    const ScratchDir dir;
    engine::FileSettingsStore store(dir.path());
    fill(store);
    engine::SettingsStore::install(&store);
    LifeDB::life = LifeDB::MAX_LIFE;
    LifeDB::lifeTime = 30.0f;
    LifeDB::saveRMS();
    std::vector<double> samples;
    for (auto _ : state) {
        if (changes) {
            LifeDB::lifeTime += 1.0f;
        }
        const Clock::time_point start = Clock::now();
        LifeDB::saveRMS();
        samples.push_back(micros(start));
    }
    engine::SettingsStore::install(nullptr);
    const Spread spread = spreadOf(samples);
    frameSave[changes ? 1 : 0] = spread;
    state.counters["p50_us"] = spread.p50;
    state.counters["p99_us"] = spread.p99;
    state.counters["max_us"] = spread.max;
}

BENCHMARK(BM_StoreFlush)->Iterations(500)->UseRealTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RewriteAndSync)
    ->ArgName("fdatasync")
    ->Arg(0)
    ->Arg(1)
    ->Iterations(500)
    ->UseRealTime()
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FrameSave)
    ->ArgName("changed")
    ->Arg(0)
    ->Iterations(20000)
    ->UseRealTime()
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FrameSave)
    ->ArgName("changed")
    ->Arg(1)
    ->Iterations(500)
    ->UseRealTime()
    ->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    if (flushMedian > 0.0 && referenceMedian > 0.0) {
        std::printf("flush median %.1f us, rewrite+fsync median %.1f us, ratio %.2f\n", flushMedian,
                    referenceMedian, flushMedian / referenceMedian);
    }
    if (frameSave[0].p50 > 0.0 && frameSave[1].p50 > 0.0) {
        std::printf(
            "frame save unchanged p50 %.2f us p99 %.2f us max %.1f us; changed p50 %.1f us p99 %.1f us "
            "max %.1f us; changed / unchanged p50 %.0f\n",
            frameSave[0].p50, frameSave[0].p99, frameSave[0].max, frameSave[1].p50, frameSave[1].p99,
            frameSave[1].max, frameSave[1].p50 / frameSave[0].p50);
    }
    benchmark::Shutdown();
    return 0;
}
