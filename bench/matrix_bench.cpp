// The matrix product the renderer runs several times per quad, multiplied in place as the renderer does,
// against the plain triple loop into a temporary measured in the same run: the ratio is what counts. And
// the two placements of a flying fragment (the sprite turned and scaled about its point, then its picture
// moved) as FFrameItem::multiplyAbout makes them, against the four full products each that give the same
// bits.
#include <benchmark/benchmark.h>

#include <cstring>

#include "graphics/GLMatrix.h"
#include "graphics/Kazmath.h"
#include "sprite/FFrameItem.h"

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

void fourProducts(GLMatrix* m, const float x, const float y, const float rotateZ, const float scaleX,
                  const float scaleY) {
    GLMatrix step;
    step.populateFromTranslation({x, y, 0.0f});
    Kazmath::kmMat4Multiply(m->mat, m->mat, step.mat);
    step.populateFromRotation({0.0f, 0.0f, rotateZ});
    Kazmath::kmMat4Multiply(m->mat, m->mat, step.mat);
    step.populateFromScale({scaleX, scaleY, 0.0f});
    Kazmath::kmMat4Multiply(m->mat, m->mat, step.mat);
    step.populateFromTranslation({-x, -y, 0.0f});
    Kazmath::kmMat4Multiply(m->mat, m->mat, step.mat);
}

template <void (*Place)(GLMatrix*, float, float, float, float, float)>
void BM_FragmentPlacements(benchmark::State& state) {
    float angle = 0.0f;
    for (auto _ : state) {
        GLMatrix m;
        m.populateZero();
        m.populateIdentity();
        angle = angle > 360.0f ? angle - 353.0f : angle + 7.0f;
        Place(&m, 212.0f, 431.0f, angle, 0.125f, 0.125f);
        Place(&m, 182.0f, 461.0f, -0.0f, 1.0f, 1.0f);
        benchmark::DoNotOptimize(m.mat);
        benchmark::ClobberMemory();
    }
}

}  // namespace

BENCHMARK(BM_MultiplyInPlace<Kazmath::kmMat4Multiply>)->Name("kmMat4Multiply");
BENCHMARK(BM_MultiplyInPlace<referenceMultiply>)->Name("reference_triple_loop");
BENCHMARK(BM_FragmentPlacements<FFrameItem::multiplyAbout>)->Name("fragment_placements");
BENCHMARK(BM_FragmentPlacements<fourProducts>)->Name("fragment_placements_four_products");

BENCHMARK_MAIN();
