// A round's frames as the player gets them, on the software renderer with two threads (LP_NUM_THREADS=2,
// as on a two-core machine): the whole game launched in this process, autoplayed to level 1, then 120
// frames of the full board at rest and the 120 frames from the moment all 90 blocks pop at once. Each
// frame is timed from the stage's drawing to the GL having finished it, against the 16.7 ms budget;
// the draw calls of each frame are counted too. The renderer as it was (--plain-renderer), as it is with
// every frame drawn whole, and as the headless host runs it (a frame that draws what is shown is not drawn,
// one that differs is drawn again only where it differs) are measured in turns, each launch in a child
// process of its own, five times each, and the medians of the launches compared: a busy minute on a shared
// machine moves one launch's worst frame, not the median.
#include <GLES2/gl2.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "BenchSupport.h"
#include "app/GameApplication.h"
#include "engine/Backend.h"
#include "engine/Clock.h"
#include "engine/Director.h"
#include "engine/FileUtils.h"
#include "engine/Log.h"
#include "game/GameObjBase.h"
#include "game/ObjControl.h"
#include "graphics/GraphicsGL.h"
#include "host/Autoplay.h"
#include "host/HostLoop.h"
#include "platform/NativeEntry.h"
#include "scene/LayerBase.h"
#include "scene/Scene.h"

namespace {

constexpr double kBudgetMs = 1000.0 / 60.0;
constexpr int kFrames = 120;

struct Frames {
    std::vector<double> ms;
    // Pixels each frame drew again.
    std::vector<double> redrawn;
    long mostCalls = 0;
};

bool roundOnTop() {
    return !Scene::layerList.empty() && Scene::layerList.back()->getType() == 6;
}

// Whether frames go through the renderer's frame keeping as the headless host's do: a frame that draws
// what is shown is not drawn, one that differs is drawn again where it differs.
bool keepFrames = false;

void frame(engine::Backend& backend, Frames* into) {
    const long calls = GraphicsGL::getDrawCallCount();
    const auto start = std::chrono::steady_clock::now();
    GraphicsGL::beginFrame(keepFrames, keepFrames && backend.keepsDrawnFrame());
    HostLoop::drawStage();
    GraphicsGL::endFrame();
    glFinish();
    const double ms =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    if (into) {
        into->ms.push_back(ms);
        into->redrawn.push_back(static_cast<double>(GraphicsGL::getLastRedrawArea()));
        into->mostCalls = std::max(into->mostCalls, GraphicsGL::getDrawCallCount() - calls);
    }
    backend.endFrame();
}

// What one launch measured, in milliseconds.
struct Launch {
    double restP50 = 0, restWorst = 0, popP50 = 0, popWorst = 0;
    // The median popping frame's pixels drawn again.
    double popRedrawn = 0;
    long restCalls = 0, popCalls = 0;
    int popped = 0;
    bool ok = false;
};

void summarise(Frames f, double& p50, double& worst) {
    std::sort(f.ms.begin(), f.ms.end());
    p50 = f.ms[f.ms.size() / 2];
    worst = f.ms.back();
}

// The three renderers compared: as it was, with its shortcuts drawing every frame whole, and as the
// headless host runs it.
enum class Kind { Plain, Whole, Kept };

Launch measure(const Kind kind) {
    Launch result;
    if (kind == Kind::Plain) {
        GraphicsGL::setTuning(GraphicsGL::Tuning{false, false, false, false, false, false, false});
    }
    keepFrames = kind == Kind::Kept;
    engine::BackendConfig config;
    std::string error;
    std::unique_ptr<engine::Backend> backend = engine::createHeadlessBackend(config, error);
    if (!backend) {
        std::fprintf(stderr, "no headless surface: %s\n", error.c_str());
        return result;
    }
    engine::FileUtils::setResourceRoot(QUARVEL_RESOURCE_DIR);
    engine::Clock::setLaunchSeed(7);
    setApplicationFactory(&GameApplication::create);
    JNI_OnLoad(nullptr, nullptr);
    Java_com_tavor_quarvel_GameRenderer_nativeInit(nullptr, nullptr, config.width, config.height);

    Autoplay autoplay;
    for (int i = 0; i < 3000 && !roundOnTop(); ++i) {
        autoplay.beforeFrame();
        frame(*backend, nullptr);
    }
    if (!roundOnTop()) {
        std::fprintf(stderr, "round_bench: no round within 3000 frames\n");
        return result;
    }
    // The opening of the panel and the blocks' entry are over by then; nobody taps from here on.
    for (int i = 0; i < 120; ++i) {
        frame(*backend, nullptr);
    }
    Frames rest;
    for (int i = 0; i < kFrames; ++i) {
        frame(*backend, &rest);
    }
    for (GameObjBase* const obj : ObjControl::getGameList()) {
        if (obj->getType() == 5) {
            obj->changeAction(3);
            ++result.popped;
        }
    }
    Frames pop;
    for (int i = 0; i < kFrames; ++i) {
        frame(*backend, &pop);
    }
    summarise(rest, result.restP50, result.restWorst);
    summarise(pop, result.popP50, result.popWorst);
    result.popRedrawn = bench::median(pop.redrawn);
    result.restCalls = rest.mostCalls;
    result.popCalls = pop.mostCalls;
    result.ok = true;
    return result;
}

// Each launch in a fresh process: the game's statics and the driver start from nothing every time.
Launch measureInChild(const Kind kind) {
    int channel[2];
    Launch result;
    if (pipe(channel) != 0) {
        return result;
    }
    std::fflush(nullptr);
    const pid_t child = fork();
    if (child == 0) {
        close(channel[0]);
        const Launch measured = measure(kind);
        const ssize_t written = write(channel[1], &measured, sizeof measured);
        _exit(written == static_cast<ssize_t>(sizeof measured) ? 0 : 1);
    }
    close(channel[1]);
    if (child > 0) {
        if (read(channel[0], &result, sizeof result) != static_cast<ssize_t>(sizeof result)) {
            result = Launch{};
        }
        int status = 0;
        waitpid(child, &status, 0);
    }
    close(channel[0]);
    return result;
}

double medianOf(const std::vector<Launch>& launches, double Launch::*field) {
    std::vector<double> values;
    for (const Launch& l : launches) {
        values.push_back(l.*field);
    }
    return bench::median(values);
}

void report(const char* name, const std::vector<Launch>& launches) {
    const double restP50 = medianOf(launches, &Launch::restP50);
    const double restWorst = medianOf(launches, &Launch::restWorst);
    const double popP50 = medianOf(launches, &Launch::popP50);
    const double popWorst = medianOf(launches, &Launch::popWorst);
    std::printf(
        "%-16s full board p50 %6.2f ms (%5.1f %%), worst %6.2f ms (%5.1f %%), %ld calls | "
        "%d popping p50 %6.2f ms (%5.1f %%), worst %6.2f ms (%5.1f %%), %ld calls\n",
        name, restP50, 100 * restP50 / kBudgetMs, restWorst, 100 * restWorst / kBudgetMs,
        launches.front().restCalls, launches.front().popped, popP50, 100 * popP50 / kBudgetMs, popWorst,
        100 * popWorst / kBudgetMs, launches.front().popCalls);
}

}  // namespace

int main(int argc, char** argv) {
    // Read by the driver when a context is made; a value given from outside wins.
    setenv("LP_NUM_THREADS", "2", 0);
    // The game's log (its ad requests to a command server that is not there) would bury the figures.
    engine::Log::setSink([](const std::string&, const std::string&) {});
    // `--game`: the game renderer alone, one launch in this process, for a profiler to watch.
    if (argc > 1 && std::string(argv[1]) == "--game") {
        const Launch l = measure(Kind::Kept);
        std::printf("popping p50 %.2f ms, worst %.2f ms, %.0f pixels drawn again at p50\n", l.popP50,
                    l.popWorst, l.popRedrawn);
        return l.ok ? 0 : 1;
    }
    constexpr int kLaunches = 5;
    std::vector<Launch> plain;
    std::vector<Launch> whole;
    std::vector<Launch> tuned;
    for (int i = 0; i < kLaunches; ++i) {
        for (const Kind kind : {Kind::Plain, Kind::Whole, Kind::Kept}) {
            const Launch l = measureInChild(kind);
            if (!l.ok) {
                std::fprintf(stderr, "round_bench: a launch failed\n");
                return 1;
            }
            (kind == Kind::Plain ? plain : kind == Kind::Whole ? whole : tuned).push_back(l);
        }
    }
    std::printf(
        "LP_NUM_THREADS=%s; frames from drawFrame to glFinish, %% of the 16.7 ms budget; median of %d "
        "launches each\n",
        std::getenv("LP_NUM_THREADS"), kLaunches);
    report("plain renderer", plain);
    report("whole frames", whole);
    report("game renderer", tuned);
    const double restRatio = medianOf(tuned, &Launch::restP50) / medianOf(plain, &Launch::restP50);
    const double popRatio = medianOf(tuned, &Launch::popWorst) / medianOf(plain, &Launch::popWorst);
    std::printf("game / plain: full board p50 %.2fx, popping worst %.2fx\n", restRatio, popRatio);
    std::printf("game renderer: the median popping frame draws %.0f pixels again (of %d)\n",
                medianOf(tuned, &Launch::popRedrawn), 640 * 960);
    return 0;
}
