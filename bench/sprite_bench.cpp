// The sprite runtime's cost: a draw of a sprite of one placement and of a three-level nested timeline,
// against GraphicsGL::drawTexture of the same image with a ready matrix (the one draw call each image
// ends in), all into the same headless surface in the same run; and a point hit test against a
// block-sized (60 x 60) sprite, against the bare BoxCollide test of the same polygon.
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
#include "graphics/GraphicsGL.h"
#include "graphics/OpdWriter.h"
#include "graphics/TextureGL.h"
#include "graphics/Vec2.h"
#include "sprite/BoxCollide.h"
#include "sprite/FOpenSprite.h"
#include "sprite/FSprite.h"
#include "sprite/PolygonCollide.h"
#include "sprite/SpriteWriter.h"

namespace {

// Calls made in one benchmark iteration. The draw benchmarks flush and wait for the GL once per
// iteration, so that cost is spread over 1024 draws; the same number goes to bench::record and
// SetItemsProcessed to bring the totals down to single calls.
constexpr int kPerBatch = 1024;

// Sets the item and its offset only; the other fields keep the writer's defaults.
SpriteWriter::FrameItem place(const int id, const float dx, const float dy) {
    SpriteWriter::FrameItem p;
    p.itemId = id;
    p.dx = dx;
    p.dy = dy;
    return p;
}

SpriteWriter::Frame frameOf(const std::vector<SpriteWriter::FrameItem>& items) {
    SpriteWriter::Frame f;
    f.items = items;
    return f;
}

// One GL context and one sprite directory for the whole run: "one" places the image once, "nested" goes
// through two timelines to it, "block" is a 60 x 60 block with its polygon.
struct Stage {
    // Declared first so that it is destroyed last: members go in reverse order, so the sprites and
    // the texture are released while the backend still exists.
    std::unique_ptr<engine::Backend> backend;
    std::unique_ptr<FSprite> one;
    std::unique_ptr<FSprite> nested;
    std::unique_ptr<FSprite> block;
    std::unique_ptr<TextureGL> texture;

    Stage() {
        backend = bench::openRenderer();
        const std::filesystem::path dir = std::filesystem::temp_directory_path() / "quarvel-sprite-bench";
        std::filesystem::create_directories(dir);
        const std::vector<unsigned char> pixels(8 * 8 * 4, 200);
        OpdWriter::writeFile((dir / "i.opd").string(), pixels.data(), 8, 8);
        // Item 2 is the image "i". The frame needs a polygon as well, because the hit test
        // measures against that and not against the 8 x 8 picture.
        SpriteWriter::Frame square = frameOf({place(2, 0, 60)});
        square.polygons.push_back({1, {{0, 0}, {60, 0}, {60, 60}, {0, 60}}});
        // The first list gives each item its id and name, the second the frames by id. "nested"
        // (3) places "mid" (4), which places "leaf" (5), which places the image (2), each at (4,
        // 4), so the offsets add up to (12, 12); "one" reaches the image in a single step at (4,
        // 4).
        const SpriteWriter::Description sprite{
            {{2, 1, "one"}, {2, 3, "nested"}, {1, 4, "mid"}, {2, 5, "leaf"}, {2, 6, "block"}, {0, 2, "i"}},
            {{1, {frameOf({place(2, 4, 4)})}},
             {3, {frameOf({place(4, 4, 4)})}},
             {4, {frameOf({place(5, 4, 4)})}},
             {5, {frameOf({place(2, 4, 4)})}},
             {6, {square}}},
            {{2, false, "i.png"}}};
        const std::string path = dir.string() + "/";
        SpriteWriter::writeFile(path + "data.ofd", sprite);
        // One loaded soul serves all three sprites; each only selects a different motion of it.
        FSpriteSoul* const soul = FOpenSprite::load(path.c_str());
        if (soul == nullptr) {
            std::fprintf(stderr, "the bench sprite did not load\n");
            std::exit(1);
        }
        one = std::make_unique<FSprite>(soul);
        nested = std::make_unique<FSprite>(soul);
        block = std::make_unique<FSprite>(soul);
        one->setMotion("one");
        nested->setMotion("nested");
        block->setMotion("block");
        // The baseline draws from the same image file, loaded on its own. The directory may go
        // only after this has read it.
        texture = std::make_unique<TextureGL>((path + "i.opd").c_str());
        std::filesystem::remove_all(dir);
    }
};

// Built on the first call and kept until the program exits, so all benchmarks share one context
// and one set of sprites.
Stage& stage() {
    static Stage s;
    return s;
}

std::vector<double> imageSamples;
std::vector<double> oneSamples;
std::vector<double> nestedSamples;
std::vector<double> boxSamples;
std::vector<double> hitSamples;

// The steps 37 and 53 scatter the draws over 600 x 900 without a random generator in the timed
// loop. A pair of coordinates repeats only after 1800 draws, so no two draws of a batch share a
// position.
void drawSprite(benchmark::State& state, FSprite* sprite, std::vector<double>& samples) {
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        for (int i = 0; i < kPerBatch; ++i) {
            sprite->setX(static_cast<float>((i * 37) % 600));
            sprite->setY(static_cast<float>((i * 53) % 900));
            sprite->draw();
        }
        // glFinish blocks until the GL has carried out the commands; without it the clock would
        // stop while drawing was still pending.
        GraphicsGL::flush();
        glFinish();
    }
    bench::record(samples, start, state, kPerBatch);
    state.SetItemsProcessed(state.iterations() * kPerBatch);
}

// The added 4 matches the offset of the placement in "one", so both put the image on the same
// spots: for i = 1, at (41, 57).
void BM_DrawImage(benchmark::State& state) {
    TextureGL* const texture = stage().texture.get();
    glmfcb p;
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        for (int i = 0; i < kPerBatch; ++i) {
            GraphicsGL::drawTexture(texture, static_cast<float>((i * 37) % 600 + 4),
                                    static_cast<float>((i * 53) % 900 + 4), p);
        }
        GraphicsGL::flush();
        glFinish();
    }
    bench::record(imageSamples, start, state, kPerBatch);
    state.SetItemsProcessed(state.iterations() * kPerBatch);
}

void BM_DrawOnePlacement(benchmark::State& state) {
    drawSprite(state, stage().one.get(), oneSamples);
}

void BM_DrawNested(benchmark::State& state) {
    drawSprite(state, stage().nested.get(), nestedSamples);
}

void BM_BoxAgainstPolygon(benchmark::State& state) {
    BoxCollide frame(
        {new PolygonCollide(1, {new Vec2(0, 0), new Vec2(60, 0), new Vec2(60, 60), new Vec2(0, 60)})});
    frame.setX(100);
    frame.setY(200);
    int hits = 0;
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        for (int i = 0; i < kPerBatch; ++i) {
            // The points run down a diagonal from (90, 190) to (169, 269). Against the square at
            // (100, 200) they start 10 outside its first corner and end 9 beyond the opposite one,
            // so hits and misses are both timed.
            BoxCollide probe(90 + i % 80, 190 + i % 80);
            hits += probe.isCollide(&frame) != nullptr ? 1 : 0;
        }
    }
    // Keeps the result in use, so that the compiler cannot drop the tests.
    benchmark::DoNotOptimize(hits);
    bench::record(boxSamples, start, state, kPerBatch);
    state.SetItemsProcessed(state.iterations() * kPerBatch);
}

// Same position, points and probe construction as the bare box test, so the difference between the
// two is what the sprite adds.
void BM_HitTestBlockSprite(benchmark::State& state) {
    FSprite* const block = stage().block.get();
    block->setX(100);
    block->setY(200);
    int hits = 0;
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        for (int i = 0; i < kPerBatch; ++i) {
            BoxCollide probe(90 + i % 80, 190 + i % 80);
            hits += block->isCollision(&probe);
        }
    }
    benchmark::DoNotOptimize(hits);
    bench::record(hitSamples, start, state, kPerBatch);
    state.SetItemsProcessed(state.iterations() * kPerBatch);
}

// Rasterising runs on the driver's own threads, so the clock on the wall is what counts.
BENCHMARK(BM_DrawImage)->MinTime(0.5)->Repetitions(5)->UseRealTime()->Unit(benchmark::kMicrosecond);
// The library reports microseconds per iteration, which is a whole batch, while main prints
// nanoseconds per call: 512 us here is 500 ns there.
BENCHMARK(BM_DrawOnePlacement)->MinTime(0.5)->Repetitions(5)->UseRealTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DrawNested)->MinTime(0.5)->Repetitions(5)->UseRealTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BoxAgainstPolygon)->MinTime(0.5)->Repetitions(5)->UseRealTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_HitTestBlockSprite)->MinTime(0.5)->Repetitions(5)->UseRealTime()->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    // The context, shaders and sprite are made before anything is timed.
    stage();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    const double image = bench::median(imageSamples);
    const double one = bench::median(oneSamples);
    const double nested = bench::median(nestedSamples);
    const double box = bench::median(boxSamples);
    const double hit = bench::median(hitSamples);
    // A baseline of zero gives a ratio of 0.00 instead of a division by zero. With 500 ns for the
    // image and 650 ns for the sprite, the line shows 1.30x.
    std::printf(
        "draw of one image %.0f ns; sprite of one placement %.0f ns (%.2fx); three-level nested "
        "sprite %.0f ns (%.2fx)\n",
        image, one, image > 0 ? one / image : 0.0, nested, image > 0 ? nested / image : 0.0);
    std::printf("hit test of a 60x60 block sprite %.0f ns per point; bare box test %.0f ns (%.2fx)\n", hit,
                box, box > 0 ? hit / box : 0.0);
    return 0;
}
