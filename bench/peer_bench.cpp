// The game's renderer against SDL2's own batched renderer (SDL_Renderer on its OpenGL ES 2 back end),
// drawing the same scene into the same 640 x 960 offscreen window in the same run: 90 block quads of 60 x 60
// and 900 fragments of 12 x 12 turned at alpha 0.8, all from one 60 x 60 texture, as a round with every
// block popping draws them. Each renderer has a GL context of its own on the window, so neither sees the
// other's state. Frames are timed from the clear to glFinish (wall clock, and the process's CPU time, which
// counts the driver's rasterising threads too); the two take turns, and the medians of the turns are
// compared.
#include <GLES2/gl2.h>
#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "BenchSupport.h"
#include "engine/FileUtils.h"
#include "engine/PngDecoder.h"
#include "graphics/GraphicsGL.h"
#include "graphics/TextureGL.h"

namespace {

constexpr int kWidth = 640;
constexpr int kHeight = 960;
constexpr int kSide = 60;
constexpr int kBlocks = 90;
constexpr int kFragments = 900;
constexpr int kFramesPerTurn = 100;
constexpr int kTurns = 5;

struct Placement {
    float x, y, angle;
};

// Where the scene's quads go: the board's 9 x 10 cells, and fragments strewn over it at many angles.
struct Scene {
    std::vector<Placement> blocks;
    std::vector<Placement> fragments;
    Scene() {
        for (int i = 0; i < kBlocks; ++i) {
            blocks.push_back(
                {50.0f + 60.0f * static_cast<float>(i % 9), 180.0f + 60.0f * static_cast<float>(i / 9), 0});
        }
        for (int i = 0; i < kFragments; ++i) {
            fragments.push_back({static_cast<float>(40 + (i * 37) % 560),
                                 static_cast<float>(160 + (i * 53) % 640),
                                 static_cast<float>((i * 29) % 360)});
        }
    }
};

double processSeconds() {
    timespec t = {};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

struct Turn {
    double wallMs = 0;
    double cpuMs = 0;
};

// Draws kFramesPerTurn frames with `draw` and gives the medians per frame.
template <typename Draw>
Turn turn(Draw draw) {
    std::vector<double> wall;
    std::vector<double> cpu;
    for (int f = 0; f < kFramesPerTurn; ++f) {
        const auto start = std::chrono::steady_clock::now();
        const double cpuStart = processSeconds();
        draw();
        glFinish();
        cpu.push_back((processSeconds() - cpuStart) * 1e3);
        wall.push_back(
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    return Turn{bench::median(wall), bench::median(cpu)};
}

// Pixels not black in what was just drawn: both renderers must really draw the scene.
long inked() {
    std::vector<unsigned char> pixels(static_cast<size_t>(kWidth) * kHeight * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, kWidth, kHeight, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    long count = 0;
    for (size_t i = 0; i < pixels.size(); i += 4) {
        count += pixels[i] || pixels[i + 1] || pixels[i + 2];
    }
    return count;
}

[[noreturn]] void fail(const std::string& what) {
    std::fprintf(stderr, "peer_bench: %s: %s\n", what.c_str(), SDL_GetError());
    std::exit(1);
}

}  // namespace

int main() {
    // A window that needs no display; both renderers draw into its EGL surface.
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    SDL_SetHint(SDL_HINT_RENDER_DRIVER, "opengles2");
    SDL_SetHint(SDL_HINT_RENDER_BATCHING, "1");
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        fail("SDL_Init");
    }
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 2);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    SDL_Window* window =
        SDL_CreateWindow("peer", 0, 0, kWidth, kHeight, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    if (!window) {
        fail("SDL_CreateWindow");
    }
    SDL_Renderer* renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED);
    if (!renderer) {
        fail("SDL_CreateRenderer");
    }
    SDL_RendererInfo info = {};
    SDL_GetRendererInfo(renderer, &info);
    SDL_GLContext sdlContext = SDL_GL_GetCurrentContext();
    SDL_GLContext gameContext = SDL_GL_CreateContext(window);
    if (!gameContext) {
        fail("SDL_GL_CreateContext");
    }

    // One 60 x 60 picture with soft edges, for both.
    std::vector<unsigned char> rgba(kSide * kSide * 4);
    for (int y = 0; y < kSide; ++y) {
        for (int x = 0; x < kSide; ++x) {
            unsigned char* p = &rgba[(y * kSide + x) * 4];
            const float d = std::hypot(x - 29.5f, y - 29.5f);
            p[0] = static_cast<unsigned char>(40 + 3 * x);
            p[1] = static_cast<unsigned char>(200 - 2 * y);
            p[2] = 120;
            p[3] = static_cast<unsigned char>(std::clamp(32.0f - d, 0.0f, 1.0f) * 255);
        }
    }
    const std::string path = (std::filesystem::temp_directory_path() / "quarvel-peer-bench.png").string();
    engine::PngDecoder::writeRgba(path, kSide, kSide, rgba.data());

    SDL_GL_MakeCurrent(window, gameContext);
    glViewport(0, 0, kWidth, kHeight);
    engine::FileUtils::setResourceRoot(QUARVEL_RESOURCE_DIR);
    GraphicsGL::init(kWidth, kHeight);
    TextureGL texture(path.c_str());

    SDL_GL_MakeCurrent(window, sdlContext);
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(rgba.data(), kSide, kSide, 32, kSide * 4,
                                                              SDL_PIXELFORMAT_ABGR8888);
    SDL_Texture* sdlTexture = SDL_CreateTextureFromSurface(renderer, surface);
    SDL_FreeSurface(surface);
    std::filesystem::remove(path);
    if (!sdlTexture) {
        fail("SDL_CreateTextureFromSurface");
    }
    SDL_SetTextureBlendMode(sdlTexture, SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(sdlTexture, SDL_ScaleModeLinear);

    const Scene scene;
    const auto drawGame = [&] {
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        for (const Placement& b : scene.blocks) {
            GraphicsGL::drawTexture(&texture, static_cast<int>(b.x), static_cast<int>(b.y),
                                    GraphicsGL::CENTER);
        }
        gltfcb fragment;
        fragment.alpha = 0.8f;
        fragment.scaleX = fragment.scaleY = 12.0f / kSide;
        for (const Placement& f : scene.fragments) {
            fragment.rotateZ = f.angle;
            GraphicsGL::drawTexture(&texture, static_cast<int>(f.x), static_cast<int>(f.y), fragment,
                                    GraphicsGL::CENTER);
        }
        GraphicsGL::flush();
    };
    // SDL's y grows downwards: the same places, mirrored, and angles clockwise.
    const auto drawSdl = [&] {
        SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
        SDL_RenderClear(renderer);
        SDL_SetTextureAlphaMod(sdlTexture, 255);
        for (const Placement& b : scene.blocks) {
            const SDL_FRect to = {b.x - kSide / 2.0f, kHeight - b.y - kSide / 2.0f, kSide, kSide};
            SDL_RenderCopyF(renderer, sdlTexture, nullptr, &to);
        }
        SDL_SetTextureAlphaMod(sdlTexture, 204);
        for (const Placement& f : scene.fragments) {
            const SDL_FRect to = {f.x - 6.0f, kHeight - f.y - 6.0f, 12.0f, 12.0f};
            SDL_RenderCopyExF(renderer, sdlTexture, nullptr, &to, -f.angle, nullptr, SDL_FLIP_NONE);
        }
        SDL_RenderFlush(renderer);
    };

    std::vector<double> gameWall, gameCpu, sdlWall, sdlCpu;
    for (int t = 0; t < kTurns + 1; ++t) {
        SDL_GL_MakeCurrent(window, gameContext);
        const Turn g = turn(drawGame);
        const long gameInk = inked();
        SDL_GL_MakeCurrent(window, sdlContext);
        const Turn s = turn(drawSdl);
        const long sdlInk = inked();
        if (t == 0) {
            std::printf("pixels drawn: game %ld, SDL %ld\n", gameInk, sdlInk);
            if (gameInk < 100000 || sdlInk < 100000) {
                std::fprintf(stderr, "peer_bench: a renderer drew next to nothing\n");
                return 1;
            }
        }
        // The first turn warms both up (shader variants, caches) and is left out.
        if (t > 0) {
            gameWall.push_back(g.wallMs);
            gameCpu.push_back(g.cpuMs);
            sdlWall.push_back(s.wallMs);
            sdlCpu.push_back(s.cpuMs);
        }
    }
    const double gw = bench::median(gameWall);
    const double gc = bench::median(gameCpu);
    const double sw = bench::median(sdlWall);
    const double sc = bench::median(sdlCpu);
    std::printf(
        "scene: %d blocks 60x60 + %d turned fragments 12x12 at alpha 0.8, one texture, %dx%d, SDL back "
        "end %s, LP_NUM_THREADS=%s\n",
        kBlocks, kFragments, kWidth, kHeight, info.name,
        std::getenv("LP_NUM_THREADS") ? std::getenv("LP_NUM_THREADS") : "(driver default)");
    std::printf("game renderer  frame %6.3f ms, CPU %6.3f ms\n", gw, gc);
    std::printf("SDL_Renderer   frame %6.3f ms, CPU %6.3f ms\n", sw, sc);
    std::printf("game / SDL: frame %.2fx, CPU %.2fx (goal at most 1.00 on both)\n", gw / sw, gc / sc);

    SDL_DestroyTexture(sdlTexture);
    SDL_DestroyRenderer(renderer);
    SDL_GL_DeleteContext(gameContext);
    SDL_DestroyWindow(window);
    SDL_Quit();
    return 0;
}
