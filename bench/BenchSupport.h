// What the GL benchmarks share: a headless surface with the renderer set up, and per-repetition samples
// whose medians the programs compare at the end.
#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "engine/Backend.h"
#include "engine/FileUtils.h"
#include "graphics/GraphicsGL.h"

namespace bench {

// A 640 x 960 headless surface with the renderer and its shaders ready; the program ends when there is
// none, since nothing could be measured.
inline std::unique_ptr<engine::Backend> openRenderer() {
    engine::BackendConfig config;
    std::string error;
    std::unique_ptr<engine::Backend> backend = engine::createHeadlessBackend(config, error);
    if (!backend) {
        std::fprintf(stderr, "no headless surface: %s\n", error.c_str());
        std::exit(1);
    }
    engine::FileUtils::setResourceRoot(QUARVEL_RESOURCE_DIR);
    GraphicsGL::init(640, 960);
    return backend;
}

inline double median(std::vector<double> samples) {
    if (samples.empty()) {
        return 0.0;
    }
    std::sort(samples.begin(), samples.end());
    return samples[samples.size() / 2];
}

// Nanoseconds per operation since `start`, kept only for timed repetitions: the framework's short trial
// runs are left out.
inline void record(std::vector<double>& samples, std::chrono::steady_clock::time_point start,
                   const benchmark::State& state, int perIteration) {
    const double elapsed =
        std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count();
    if (state.iterations() >= 10) {
        samples.push_back(elapsed / static_cast<double>(state.iterations() * perIteration));
    }
}

}  // namespace bench
