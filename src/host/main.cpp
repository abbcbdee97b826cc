// The desktop host of Quarvel: plays the game in a window, or offscreen with --headless, calling the native
// library's entries in the order a phone would (library loaded, surface created, then frames and touches).
#include <GLES2/gl2.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <memory>
#include <string>

#include "Version.h"
#include "app/GameApplication.h"
#include "app/HostLayer.h"
#include "cli/CommandLine.h"
#include "engine/Application.h"
#include "engine/Backend.h"
#include "engine/Clock.h"
#include "engine/Director.h"
#include "engine/FileUtils.h"
#include "engine/GLView.h"
#include "engine/JavaSupport.h"
#include "engine/Log.h"
#include "graphics/GraphicsGL.h"
#include "host/Autoplay.h"
#include "host/FrameLog.h"
#include "host/GroupPreview.h"
#include "host/HostFolders.h"
#include "host/HostLog.h"
#include "host/HostOptions.h"
#include "host/InputScript.h"
#include "host/KeyControl.h"
#include "host/PausedFrame.h"
#include "host/ScriptPlayer.h"
#include "net/HttpManager.h"
#include "net/ServerAddress.h"
#include "net/ServerTrust.h"
#include "platform/NativeEntry.h"

namespace {

std::string executableDirectory() {
    char path[4096] = {};
    const ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
    if (length <= 0) {
        return ".";
    }
    std::string text(path, static_cast<size_t>(length));
    const size_t slash = text.rfind('/');
    return slash == std::string::npos ? "." : text.substr(0, slash);
}

double secondsSince(const std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The F3 overlay: the last frame's interval, the time its update and drawing took, and its draw calls, in
// the game's own font at the top left. The game's current colour is left as it was.
void drawOverlay(const double intervalMs, const double workMs, const long calls) {
    if (!GraphicsGL::getFont()) {
        return;
    }
    float colour[16];
    std::copy(GraphicsGL::colorPoint, GraphicsGL::colorPoint + 16, colour);
    char text[96] = {};
    std::snprintf(text, sizeof text, "%.1f ms  work %.1f ms  %ld calls", intervalMs, workMs, calls);
    const int top = GraphicsGL::screenH;
    GraphicsGL::setColor(0, 0, 0, 160);
    GraphicsGL::fillRect(0, top - 44, GraphicsGL::screenW, 44);
    GraphicsGL::setColor(255, 240, 120, 255);
    GraphicsGL::drawString(text, 12, top - 22, GraphicsGL::LEFT_CENTER);
    GraphicsGL::flush();
    std::copy(colour, colour + 16, GraphicsGL::colorPoint);
}

int fail(const std::string& message, int status) {
    std::fprintf(stderr, "quarvel: %s\n", message.c_str());
    return status;
}

// Carries out one script event as the platform would; true for quit. Screenshots wait for the frame.
bool play(const ScriptEvent& event, std::vector<std::string>& shots, KeyControl& keys) {
    if (event.kind == ScriptEvent::Kind::Screenshot) {
        shots.push_back(event.path);
    }
    playScriptEvent(event, keys);
    return event.kind == ScriptEvent::Kind::Quit;
}

}  // namespace

// The Java launcher's library holds this same host under another name (see src/platform/desktop/).
#ifndef QUARVEL_HOST_MAIN
#define QUARVEL_HOST_MAIN main
#endif

int QUARVEL_HOST_MAIN(int argc, char** argv) {
    HostOptions options;
    std::string error;
    if (!parseHostOptions(argc, argv, options, error)) {
        return cli::CommandLine::usageError("quarvel", error);
    }
    if (options.help) {
        std::fputs(hostUsage(), stdout);
        return 0;
    }
    if (options.version) {
        std::printf("quarvel %s\n", QUARVEL_VERSION);
        return 0;
    }
    if (!options.headless) {
        openWindowLog(options.verbose);
    }
    InputScript script;
    if (!options.scriptPath.empty() && !script.load(options.scriptPath, error)) {
        return fail(error, 2);
    }

    std::string tried = options.resourceDirectory;
    const std::string resources = options.resourceDirectory.empty()
                                      ? findResources(executableDirectory(), tried)
                                      : options.resourceDirectory;
    if (resources.empty() || !hasResources(resources)) {
        return fail("no game resources in " + tried + " (build them with 'make build')", 2);
    }
    engine::FileUtils::setResourceRoot(resources);
    if (options.seed) {
        engine::Clock::setLaunchSeed(*options.seed);
    }
    // A bare host has the two ports; an address has its own port or its scheme's, unless --server-ports.
    const bool address = ServerAddress::hasScheme(options.serverHost);
    if (address && !ServerAddress::setBase(options.serverHost, error)) {
        return fail(error, 2);
    }
    if (!address && !options.serverHost.empty()) {
        ServerAddress::host = options.serverHost;
    }
    if (!address || options.portsGiven) {
        ServerAddress::adPort = options.adPort;
        ServerAddress::userPort = options.userPort;
    }
    if (!options.serverCa.empty()) {
        if (access(options.serverCa.c_str(), R_OK) != 0) {
            return fail("cannot read the certificate authority file " + options.serverCa, 2);
        }
        ServerTrust::caFile = options.serverCa;
    }
    engine::BackendConfig config;
    config.width = options.width;
    config.height = options.height;
    config.dataDirectory = options.dataDirectory;
    if (!options.headless && !options.sizeGiven) {
        config.fitToDisplay = true;
        config.windowFile = defaultConfigDirectory() + "/window";
    }
    if (!options.headless) {
        config.iconFile = findIcon(executableDirectory());
    }
    // Headless runs are tests and demonstrations: without a folder of their own they start from a first
    // launch and leave the player's records alone. A window is the player playing, on their own records.
    if (config.dataDirectory.empty() && options.headless) {
        if (!makeFreshDataDirectory(config.dataDirectory, error)) {
            return fail(error, 2);
        }
        std::printf("quarvel: headless without --data-dir: fresh records in %s\n",
                    config.dataDirectory.c_str());
    } else if (config.dataDirectory.empty()) {
        config.dataDirectory = defaultDataDirectory();
    }
    if (!prepareDataDirectory(config.dataDirectory, error)) {
        return fail(error, 2);
    }
    config.virtualClock = options.virtualClock;
    config.startSeconds = static_cast<int64_t>(std::time(nullptr));
    if (options.startSeconds) {
        config.startSeconds = *options.startSeconds;
    }

    std::unique_ptr<engine::Backend> backend = options.headless
                                                   ? engine::createHeadlessBackend(config, error)
                                                   : engine::createWindowedBackend(config, error);
    if (!backend) {
        return fail(error + (options.headless ? "" : "\n(no display? try --headless)"), 1);
    }

    if (options.plainRenderer) {
        GraphicsGL::setTuning(GraphicsGL::Tuning{false, false, false, false, false, false, false});
    }
    setApplicationFactory(&GameApplication::create);
    // Inside a Java VM the VM has loaded the library already; alone, the host loads it as a phone would.
    if (engine::JavaSupport::javaVM() == nullptr) {
        JNI_OnLoad(nullptr, nullptr);
    }
    const engine::Size surface = backend->view().getFrameSize();
    const int surfaceWidth = static_cast<int>(surface.width);
    const int surfaceHeight = static_cast<int>(surface.height);
    Java_com_tavor_quarvel_GameRenderer_nativeInit(nullptr, nullptr, surfaceWidth, surfaceHeight);
    const engine::Size design = backend->view().getDesignResolutionSize();
    char surfaceLine[96] = {};
    std::snprintf(surfaceLine, sizeof surfaceLine, "%dx%d pixels showing the design %dx%d", surfaceWidth,
                  surfaceHeight, static_cast<int>(design.width), static_cast<int>(design.height));
    // A window's terminal keeps to warnings: there this goes to the log with the rest of the game's work.
    if (options.headless) {
        std::printf("quarvel: %s\n", surfaceLine);
    } else {
        engine::Log::info("quarvel", "%s", surfaceLine);
    }

    FrameLog frameLog;
    if (!options.frameLogPath.empty() && !frameLog.open(options.frameLogPath)) {
        return fail("cannot write the frame log " + options.frameLogPath, 1);
    }

    engine::Director* director = engine::Director::getInstance();
    // The frame's clear goes with its batches, so that a frame drawn again in part is cleared in part too.
    director->setClearFunction(&GraphicsGL::clearFrame);
    Autoplay autoplay(options.autoplayStrength);
    KeyControl keys;
    PausedFrame pausedFrame;
    bool pausedShown = false;
    backend->setKeyListener([&keys](const std::string& name) {
        HostKey key = HostKey::Escape;
        if (parseHostKey(name, key)) {
            keys.press(key);
        }
    });
    backend->setPointerListener([&keys](const bool over, const float x, const float y) {
        keys.cursor().pointerMoved(over ? std::make_optional(std::make_pair(x, y)) : std::nullopt);
    });
    auto lastFrameStart = std::chrono::steady_clock::now();
    bool quit = false;
    for (long frame = 1; !quit && (options.frames == 0 || frame <= options.frames); ++frame) {
        std::vector<std::string> shots;
        keys.beforeFrame();
        // One at a time: a frame may hold any number of them.
        for (ScriptEvent event; script.nextEventFor(frame, event);) {
            quit = play(event, shots, keys) || quit;
        }
        if (quit || !backend->pollEvents()) {
            break;
        }
        if (options.autoplay) {
            autoplay.beforeFrame();
        }
        for (const Screenshot& shot : options.screenshots) {
            if (shot.frame == frame) {
                shots.push_back(shot.path);
            }
        }
        const long callsBefore = GraphicsGL::getDrawCallCount();
        const auto frameStart = std::chrono::steady_clock::now();
        const double intervalMs =
            std::chrono::duration<double, std::milli>(frameStart - lastFrameStart).count();
        lastFrameStart = frameStart;
        bool drawn = true;
        const bool paused = !director->isAnimating();
        if (paused) {
            // In the background the game's frames stand still; the host shows its last one dimmed, with the
            // word, once, and again only when the window lost the picture or a screenshot wants it.
            director->drawFrame();
            if (!pausedShown && backend->keepsDrawnFrame()) {
                pausedFrame.keep();
            }
            drawn = !pausedShown || !backend->showsLastFrame() || !shots.empty();
            if (drawn) {
                pausedFrame.draw();
            }
            // Drawn beside the renderer's batches: the next frame is not one drawn over the last in part.
            GraphicsGL::texturesChanging();
        } else {
            // A window idle on a still screen would draw the same picture sixty times a second: such a
            // frame still updates the game, but leaves the picture on show. Screenshots and the overlay read
            // or add to the surface, so their frames are always drawn.
            // An offscreen surface holds every pixel of the last frame: a frame is drawn again where it
            // differs from it only, screenshots included.
            const bool keepsPixels = backend->keepsDrawnFrame() && GraphicsGL::getTuning().partialRedraw;
            GraphicsGL::beginFrame(
                keepsPixels || (backend->showsLastFrame() && !backend->showsOverlay() && shots.empty()),
                keepsPixels);
            director->drawFrame();
            // Inside the frame, so that a frame whose picture would be the same is still left undrawn.
            GroupPreview::drawAids(keys.cursor(), options.preview);
            drawn = GraphicsGL::endFrame();
            // A window's picture is gone once shown: the frame that may be the last before the background
            // is kept now.
            if (drawn && !backend->keepsDrawnFrame()) {
                pausedFrame.keep();
            }
        }
        pausedShown = paused;
        const double workMs = secondsSince(frameStart) * 1e3;
        const long calls = GraphicsGL::getDrawCallCount() - callsBefore;
        if (frameLog.isOpen()) {
            // The GL may still be filling what the frame queued; waiting here charges that to this frame.
            const auto waitStart = std::chrono::steady_clock::now();
            glFinish();
            FrameRecord record;
            record.glWait = secondsSince(waitStart);
            record.whole = secondsSince(frameStart);
            record.frame = frame;
            record.update = HostLayer::lastPhases().update;
            record.draw = HostLayer::lastPhases().draw;
            record.drawCalls = calls;
            record.screen = HostLayer::topScreen();
            frameLog.write(record);
        }
        if (backend->showsOverlay() && !paused) {
            drawOverlay(intervalMs, workMs, calls);
        }
        // The surface as it is now: a window may have been resized since launch.
        const engine::Size shown = backend->view().getFrameSize();
        for (const std::string& path : shots) {
            if (!makeParentFolders(path, error)) {
                return fail(error + "; the screenshot " + path + " is not written", 1);
            }
            if (!engine::writeScreenshot(path, static_cast<int>(shown.width),
                                         static_cast<int>(shown.height))) {
                GameApplication::shutdown();
                return fail("cannot write the screenshot " + path, 1);
            }
            std::printf("quarvel: frame %ld written to %s\n", frame, path.c_str());
        }
        if (drawn) {
            backend->endFrame();
        } else {
            backend->endFrameUnchanged();
        }
    }
    backend->setKeyListener(nullptr);
    pausedFrame.release();
    backend->setPointerListener(nullptr);
    GameApplication::shutdown();
    // Requests still queued are lost, as on a phone whose game is closed; the worker must not outlive main.
    HttpManager::shutdown();
    return 0;
}
