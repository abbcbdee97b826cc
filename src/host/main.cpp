// The desktop host of Quarvel: plays the game in a window, or offscreen with --headless, calling the native
// library's entries in the order a phone would (library loaded, surface created, then frames and touches).
#include <unistd.h>

#include <cstdio>
#include <ctime>
#include <memory>
#include <string>

#include "Version.h"
#include "app/GameApplication.h"
#include "cli/CommandLine.h"
#include "engine/Application.h"
#include "engine/Backend.h"
#include "engine/Clock.h"
#include "engine/FileUtils.h"
#include "engine/GLView.h"
#include "engine/JavaSupport.h"
#include "engine/Log.h"
#include "graphics/GraphicsGL.h"
#include "host/Autoplay.h"
#include "host/FrameLog.h"
#include "host/HostFolders.h"
#include "host/HostLog.h"
#include "host/HostLoop.h"
#include "host/HostOptions.h"
#include "host/InputScript.h"
#include "host/KeyControl.h"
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

int fail(const std::string& message, int status) {
    std::fprintf(stderr, "quarvel: %s\n", message.c_str());
    return status;
}

// A bare host has the two ports; an address has its own port or its scheme's, unless --server-ports.
bool configureServer(const HostOptions& options, std::string& error) {
    const bool address = ServerAddress::hasScheme(options.serverHost);
    if (address && !ServerAddress::setBase(options.serverHost, error)) {
        return false;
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
            error = "cannot read the certificate authority file " + options.serverCa;
            return false;
        }
        ServerTrust::caFile = options.serverCa;
    }
    return true;
}

// The surface and where the records live. Headless runs are tests and demonstrations: without a folder of
// their own they start from a first launch and leave the player's records alone. A window is the player
// playing, on their own records.
bool makeBackendConfig(const HostOptions& options, engine::BackendConfig& config, std::string& error) {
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
    if (config.dataDirectory.empty() && options.headless) {
        if (!makeFreshDataDirectory(config.dataDirectory, error)) {
            return false;
        }
        std::printf("quarvel: headless without --data-dir: fresh records in %s\n",
                    config.dataDirectory.c_str());
    } else if (config.dataDirectory.empty()) {
        config.dataDirectory = defaultDataDirectory();
    }
    if (!prepareDataDirectory(config.dataDirectory, error)) {
        return false;
    }
    config.startSeconds =
        options.startSeconds ? *options.startSeconds : static_cast<int64_t>(std::time(nullptr));
    config.virtualClock = options.virtualClock;
    return true;
}

// The library's entries in a phone's order: loaded, then its surface created.
void launchGame(engine::Backend& backend, const HostOptions& options) {
    if (options.plainRenderer) {
        GraphicsGL::setTuning(GraphicsGL::Tuning{false, false, false, false, false, false, false});
    }
    setApplicationFactory(&GameApplication::create);
    // Inside a Java VM the VM has loaded the library already; alone, the host loads it as a phone would.
    if (engine::JavaSupport::javaVM() == nullptr) {
        JNI_OnLoad(nullptr, nullptr);
    }
    const engine::Size surface = backend.view().getFrameSize();
    const int surfaceWidth = static_cast<int>(surface.width);
    const int surfaceHeight = static_cast<int>(surface.height);
    Java_com_tavor_quarvel_GameRenderer_nativeInit(nullptr, nullptr, surfaceWidth, surfaceHeight);
    const engine::Size design = backend.view().getDesignResolutionSize();
    char surfaceLine[96] = {};
    std::snprintf(surfaceLine, sizeof surfaceLine, "%dx%d pixels showing the design %dx%d", surfaceWidth,
                  surfaceHeight, static_cast<int>(design.width), static_cast<int>(design.height));
    // A window's terminal keeps to warnings: there this goes to the log with the rest of the game's work.
    if (options.headless) {
        std::printf("quarvel: %s\n", surfaceLine);
    } else {
        engine::Log::info("quarvel", "%s", surfaceLine);
    }
}

void listenToKeys(engine::Backend& backend, KeyControl& keys) {
    backend.setKeyListener([&keys](const std::string& name) {
        HostKey key = HostKey::Escape;
        if (parseHostKey(name, key)) {
            keys.press(key);
        }
    });
    backend.setPointerListener([&keys](const bool over, const float x, const float y) {
        keys.cursor().pointerMoved(over ? std::make_optional(std::make_pair(x, y)) : std::nullopt);
    });
}

// PNG files of the surface as it is now: a window may have been resized since launch.
HostLoop::ShotWriter pngWriter(engine::Backend& backend) {
    return [&backend](const long frame, const std::string& path) {
        std::string error;
        if (!makeParentFolders(path, error)) {
            fail(error + "; the screenshot " + path + " is not written", 1);
            return false;
        }
        const engine::Size shown = backend.view().getFrameSize();
        if (!engine::writeScreenshot(path, static_cast<int>(shown.width), static_cast<int>(shown.height))) {
            fail("cannot write the screenshot " + path, 1);
            return false;
        }
        std::printf("quarvel: frame %ld written to %s\n", frame, path.c_str());
        return true;
    };
}

// The frames until the player, the script or --frames ends them; false when a screenshot failed.
bool runFrames(engine::Backend& backend, const HostOptions& options, InputScript& script,
               FrameLog& frameLog) {
    Autoplay autoplay(options.autoplayStrength);
    KeyControl keys;
    listenToKeys(backend, keys);
    HostLoop::Settings settings;
    settings.preview = options.preview;
    settings.frames = options.frames;
    bool failed = false;
    {
        HostLoop loop(backend, keys, settings);
        loop.setScript(&script);
        loop.setAutoplay(options.autoplay ? &autoplay : nullptr);
        loop.setFrameLog(&frameLog);
        loop.setScreenshots(options.screenshots);
        loop.setShotWriter(pngWriter(backend));
        while (loop.step()) {
        }
        failed = loop.failed();
        backend.setKeyListener(nullptr);
    }
    backend.setPointerListener(nullptr);
    return !failed;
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
    engine::BackendConfig config;
    if (!configureServer(options, error) || !makeBackendConfig(options, config, error)) {
        return fail(error, 2);
    }
    std::unique_ptr<engine::Backend> backend = options.headless
                                                   ? engine::createHeadlessBackend(config, error)
                                                   : engine::createWindowedBackend(config, error);
    if (!backend) {
        return fail(error + (options.headless ? "" : "\n(no display? try --headless)"), 1);
    }
    launchGame(*backend, options);
    FrameLog frameLog;
    if (!options.frameLogPath.empty() && !frameLog.open(options.frameLogPath)) {
        return fail("cannot write the frame log " + options.frameLogPath, 1);
    }
    const bool shotsWritten = runFrames(*backend, options, script, frameLog);
    GameApplication::shutdown();
    // Requests still queued are lost, as on a phone whose game is closed; the worker must not outlive main.
    HttpManager::shutdown();
    return shotsWritten ? 0 : 1;
}
