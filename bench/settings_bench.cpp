// The settings store's flush, a whole-file atomic replace that runs on every record save and on every frame
// while the life timer runs, against the cheapest durable write of the same bytes (rewrite one file in
// place and sync it), measured in the same run so that the ratio is what counts.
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

#include "engine/FileSettingsStore.h"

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

BENCHMARK(BM_StoreFlush)->Iterations(500)->UseRealTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RewriteAndSync)
    ->ArgName("fdatasync")
    ->Arg(0)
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
    benchmark::Shutdown();
    return 0;
}
