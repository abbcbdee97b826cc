// The matrix product the renderer runs several times per quad, multiplied in place as the renderer does,
// against the plain triple loop into a temporary measured in the same run: the ratio is what counts.
#include <benchmark/benchmark.h>

#include <cstring>

#include "graphics/GLMatrix.h"
#include "graphics/Kazmath.h"

namespace {

void referenceMultiply(float* out, const float* a, const float* b) {
    float product[16] = {};
    for (int c = 0; c < 4; ++c) {
        for (int r = 0; r < 4; ++r) {
            float sum = 0.0f;
            for (int k = 0; k < 4; ++k) {
                sum += a[4 * k + r] * b[4 * c + k];
            }
            product[4 * c + r] = sum;
        }
    }
    std::memcpy(out, product, sizeof(product));
}

// Turn by a few degrees and move a little, so that repeated products stay finite.
GLMatrix step() {
    GLMatrix rotation;
    rotation.populateFromRotation({0, 0, 3});
    GLMatrix translation;
    translation.populateFromTranslation({0.5f, -0.25f, 0});
    Kazmath::kmMat4Multiply(rotation.mat, rotation.mat, translation.mat);
    return rotation;
}

template <void (*Multiply)(float*, const float*, const float*)>
void BM_MultiplyInPlace(benchmark::State& state) {
    const GLMatrix b = step();
    GLMatrix accumulated;
    for (auto _ : state) {
        Multiply(accumulated.mat, accumulated.mat, b.mat);
        benchmark::DoNotOptimize(accumulated.mat);
        benchmark::ClobberMemory();
    }
}

}  // namespace

BENCHMARK(BM_MultiplyInPlace<Kazmath::kmMat4Multiply>)->Name("kmMat4Multiply");
BENCHMARK(BM_MultiplyInPlace<referenceMultiply>)->Name("reference_triple_loop");

BENCHMARK_MAIN();
