// One frame of a round's object registry — update, drawing order, draw — with a full board of 90 blocks,
// and with the 900 fragments thrown when the end-of-level bonus pops all 90 at once: the frame of the pop
// itself (900 fragments made) and the frame after it (900 in flight). Each is measured in three parts:
// update and order; the draw walk, which is the game's own work too, since the renderer only batches quads
// until a frame's one draw call (fewer than 2048 quads, one texture page); and that call handed to the GL
// and finished (flush and glFinish). All in the same run, against the 16.7 ms a frame may take.
#include <GLES2/gl2.h>
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <vector>

#include "BenchSupport.h"
#include "data/SystemTime.h"
#include "data/Util.h"
#include "game/Board.h"
#include "game/GameControl.h"
#include "game/GameObjBase.h"
#include "game/ObjControl.h"
#include "graphics/GraphicsGL.h"
#include "scene/Scene.h"
#include "sprite/SpriteList.h"

namespace {

constexpr double kFrameNs = 1e9 / 60.0;

struct Stage {
    std::unique_ptr<engine::Backend> backend;
    std::unique_ptr<Board> board;

    Stage() {
        backend = bench::openRenderer();
        Scene::init(640, 960);
        SpriteList::loadUI();
        SystemTime::deltaTime = 1.0f / 60.0f;
        GameControl::setBox(30, 930, 40, 600, 160);
    }

    void deal(const unsigned seed) {
        ObjControl::clear();
        Util::seedRandom(seed);
        board = std::make_unique<Board>();
        board->init();
        ObjControl::updataObjList(0);
    }

    void popEverything() {
        for (GameObjBase* const obj : ObjControl::getGameList()) {
            if (obj->getType() == 5) {
                obj->changeAction(3);
            }
        }
    }
};

Stage& stage() {
    static Stage s;
    return s;
}

struct Samples {
    std::vector<double> update, draw, finished;
};

enum class Moment { FullBoard, PopFrame, AfterPop };

// Prepares the scene (untimed), then times one frame in three parts.
void frame(benchmark::State& state, const Moment which, Samples& samples) {
    Stage& s = stage();
    unsigned seed = 1;
    std::vector<double> update, draw, finished;
    for (auto _ : state) {
        state.PauseTiming();
        s.deal(seed++);
        if (which != Moment::FullBoard) {
            s.popEverything();
        }
        if (which == Moment::AfterPop) {
            ObjControl::updataObjList(0);
            s.board->updata(0);
        }
        glFinish();
        state.ResumeTiming();

        const auto start = std::chrono::steady_clock::now();
        ObjControl::updataObjList(0);
        s.board->updata(0);
        const auto updated = std::chrono::steady_clock::now();
        ObjControl::drawObjList();
        const auto drawn = std::chrono::steady_clock::now();
        GraphicsGL::flush();
        glFinish();
        const auto done = std::chrono::steady_clock::now();
        update.push_back(std::chrono::duration<double, std::nano>(updated - start).count());
        draw.push_back(std::chrono::duration<double, std::nano>(drawn - updated).count());
        finished.push_back(std::chrono::duration<double, std::nano>(done - start).count());
        benchmark::DoNotOptimize(ObjControl::drawList.data());
    }
    state.counters["objects"] = static_cast<double>(ObjControl::list.size());
    samples.update.push_back(bench::median(update));
    samples.draw.push_back(bench::median(draw));
    samples.finished.push_back(bench::median(finished));
}

Samples boardSamples, popSamples, afterSamples;

void BM_FrameFullBoard(benchmark::State& state) {
    frame(state, Moment::FullBoard, boardSamples);
}
void BM_FramePopAll(benchmark::State& state) {
    frame(state, Moment::PopFrame, popSamples);
}
void BM_FrameAfterPopAll(benchmark::State& state) {
    frame(state, Moment::AfterPop, afterSamples);
}

BENCHMARK(BM_FrameFullBoard)->Iterations(200)->Repetitions(3)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FramePopAll)->Iterations(100)->Repetitions(3)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FrameAfterPopAll)->Iterations(100)->Repetitions(3)->Unit(benchmark::kMicrosecond);

void report(const char* name, const Samples& s) {
    const double update = bench::median(s.update);
    const double draw = bench::median(s.draw);
    const double finished = bench::median(s.finished);
    std::printf(
        "%-27s update+order %6.3f ms + draw walk %6.3f ms = game %6.3f ms; whole frame, GL finished %6.3f ms "
        "= %4.1f %% of 16.7 ms\n",
        name, update / 1e6, draw / 1e6, (update + draw) / 1e6, finished / 1e6, 100.0 * finished / kFrameNs);
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    std::printf("\nmedian of the repetitions' medians:\n");
    report("90 blocks", boardSamples);
    report("pop frame (900 made)", popSamples);
    report("after the pop (900 flying)", afterSamples);
    benchmark::Shutdown();
    return 0;
}
