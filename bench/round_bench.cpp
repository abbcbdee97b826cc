// A round's frames as the player gets them, on the software renderer with two threads (LP_NUM_THREADS=2,
// as on a two-core machine): the whole game launched in this process, autoplayed to level 1, then 120
// frames of the full board at rest and the 120 frames from the moment all 90 blocks pop at once. Each
// frame is timed from the director's drawFrame to the GL having finished it, against the 16.7 ms budget;
// the draw calls of each frame are counted too.
#include <GLES2/gl2.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "BenchSupport.h"
#include "engine/Backend.h"
#include "engine/Clock.h"
#include "engine/Director.h"
#include "engine/FileUtils.h"
#include "game/GameObjBase.h"
#include "game/ObjControl.h"
#include "graphics/GraphicsGL.h"
#include "main/Autoplay.h"
#include "platform/NativeEntry.h"
#include "scene/LayerBase.h"
#include "scene/Scene.h"

namespace {

constexpr double kBudgetMs = 1000.0 / 60.0;
constexpr int kFrames = 120;

struct Frames {
    std::vector<double> ms;
    long mostCalls = 0;
};

bool roundOnTop() {
    return !Scene::layerList.empty() && Scene::layerList.back()->getType() == 6;
}

void frame(engine::Backend& backend, Frames* into) {
    const long calls = GraphicsGL::getDrawCallCount();
    const auto start = std::chrono::steady_clock::now();
    engine::Director::getInstance()->drawFrame();
    glFinish();
    const double ms =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    if (into) {
        into->ms.push_back(ms);
        into->mostCalls = std::max(into->mostCalls, GraphicsGL::getDrawCallCount() - calls);
    }
    backend.endFrame();
}

void report(const char* name, Frames f) {
    std::sort(f.ms.begin(), f.ms.end());
    const double p50 = f.ms[f.ms.size() / 2];
    const double worst = f.ms.back();
    std::printf(
        "%-26s p50 %6.2f ms = %5.1f %% of 16.7 ms; worst %6.2f ms = %5.1f %%; at most %ld draw calls\n", name,
        p50, 100.0 * p50 / kBudgetMs, worst, 100.0 * worst / kBudgetMs, f.mostCalls);
}

}  // namespace

int main() {
    // Read by the driver when the context is made; a value given from outside wins.
    setenv("LP_NUM_THREADS", "2", 0);
    engine::BackendConfig config;
    std::string error;
    std::unique_ptr<engine::Backend> backend = engine::createHeadlessBackend(config, error);
    if (!backend) {
        std::fprintf(stderr, "no headless surface: %s\n", error.c_str());
        return 1;
    }
    engine::FileUtils::setResourceRoot(QUARVEL_RESOURCE_DIR);
    engine::Clock::setLaunchSeed(7);
    JNI_OnLoad(nullptr, nullptr);
    Java_com_tavor_quarvel_GameRenderer_nativeInit(nullptr, nullptr, config.width, config.height);

    Autoplay autoplay;
    for (int i = 0; i < 3000 && !roundOnTop(); ++i) {
        autoplay.beforeFrame();
        frame(*backend, nullptr);
    }
    if (!roundOnTop()) {
        std::fprintf(stderr, "round_bench: no round within 3000 frames\n");
        return 1;
    }
    // The opening of the panel and the blocks' entry are over by then; nobody taps from here on.
    for (int i = 0; i < 120; ++i) {
        frame(*backend, nullptr);
    }
    Frames rest;
    for (int i = 0; i < kFrames; ++i) {
        frame(*backend, &rest);
    }
    int popped = 0;
    for (GameObjBase* const obj : ObjControl::getGameList()) {
        if (obj->getType() == 5) {
            obj->changeAction(3);
            ++popped;
        }
    }
    Frames pop;
    for (int i = 0; i < kFrames; ++i) {
        frame(*backend, &pop);
    }
    std::printf("LP_NUM_THREADS=%s, %d blocks popped\n", std::getenv("LP_NUM_THREADS"), popped);
    report("round, full board at rest", rest);
    report("round, all blocks popping", pop);
    engine::Director::getInstance()->reset();
    return 0;
}
