// The renderer's cost per quad: GraphicsGL::drawTexture against the bare GL sequence every textured draw
// must issue (program, blend, matrix uniform, three attribute arrays, texture, one glDrawArrays), both into
// the same headless surface in the same run, so that their ratio is the renderer's own overhead.
#include <GLES2/gl2.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "BenchSupport.h"
#include "engine/Backend.h"
#include "engine/FileUtils.h"
#include "engine/PngDecoder.h"
#include "graphics/GLShader.h"
#include "graphics/GraphicsGL.h"
#include "graphics/TextureGL.h"

namespace {

constexpr int kQuadsPerBatch = 1024;

// One GL context, renderer and small texture for the whole run.
struct Stage {
    std::unique_ptr<engine::Backend> backend;
    std::unique_ptr<TextureGL> texture;

    Stage() {
        backend = bench::openRenderer();
        const std::string path =
            (std::filesystem::temp_directory_path() / "quarvel-render-bench.png").string();
        const std::vector<unsigned char> pixels(8 * 8 * 4, 200);
        engine::PngDecoder::writeRgba(path, 8, 8, pixels.data());
        texture = std::make_unique<TextureGL>(path.c_str());
        std::filesystem::remove(path);
    }
};

Stage& stage() {
    static Stage s;
    return s;
}

// Nanoseconds per quad of each timed repetition, for the ratio of the medians printed at the end.
std::vector<double> drawSamples;
std::vector<double> bareSamples;

void BM_DrawTexture(benchmark::State& state) {
    TextureGL* texture = stage().texture.get();
    gltfcb p;
    p.alpha = 0.8f;
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        for (int i = 0; i < kQuadsPerBatch; ++i) {
            GraphicsGL::drawTexture(texture, (i * 37) % 600, (i * 53) % 900, p, GraphicsGL::CENTER);
        }
        GraphicsGL::flush();
        glFinish();
    }
    bench::record(drawSamples, start, state, kQuadsPerBatch);
    state.SetItemsProcessed(state.iterations() * kQuadsPerBatch);
}

void BM_BareSequence(benchmark::State& state) {
    TextureGL* texture = stage().texture.get();
    GLShaderTexture* shader = GraphicsGL::shaderTexture;
    float vertices[12] = {};
    const float coords[8] = {0, 1, 1, 1, 1, 0, 0, 0};
    float colours[16] = {};
    for (float& c : colours) {
        c = 0.8f;
    }
    const float* matrix = GraphicsGL::PMWMatrix.mat;
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        for (int i = 0; i < kQuadsPerBatch; ++i) {
            const float x = static_cast<float>((i * 37) % 600 - 4);
            const float y = static_cast<float>((i * 53) % 900 - 4);
            const float corners[12] = {x, y, 0, x + 8, y, 0, x + 8, y + 8, 0, x, y + 8, 0};
            for (int k = 0; k < 12; ++k) {
                vertices[k] = corners[k];
            }
            glEnable(GL_BLEND);
            glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
            shader->use();
            shader->PMWUniformMatrix(matrix);
            shader->positionVertexAttrib(3, 12, vertices);
            shader->coordVertexAttrib(2, 8, coords);
            shader->colorVertexAttrib(4, 16, colours);
            glBindTexture(GL_TEXTURE_2D, texture->getTexture());
            glDrawArrays(GL_TRIANGLE_FAN, 0, 4);
            glDisable(GL_BLEND);
        }
        glFinish();
    }
    bench::record(bareSamples, start, state, kQuadsPerBatch);
    state.SetItemsProcessed(state.iterations() * kQuadsPerBatch);
}

// Rasterising runs on the driver's own threads, so the clock on the wall is what counts.
BENCHMARK(BM_BareSequence)->MinTime(0.5)->Repetitions(5)->UseRealTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DrawTexture)->MinTime(0.5)->Repetitions(5)->UseRealTime()->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    // The context, shaders and texture are made before anything is timed.
    stage();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    const double draw = bench::median(drawSamples);
    const double bare = bench::median(bareSamples);
    std::printf("drawTexture %.0f ns per quad, bare GL sequence %.0f ns, ratio %.2f (goal at most 1.30)\n",
                draw, bare, bare > 0 ? draw / bare : 0.0);
    return 0;
}
