#include "engine/sdl/SdlBackend.h"

#include <GLES2/gl2.h>
#include <SDL.h>

#include <algorithm>
#include <cstring>
#include <optional>
#include <utility>

#include "engine/Application.h"
#include "engine/AudioPlayer.h"
#include "engine/Clock.h"
#include "engine/Director.h"
#include "engine/FileSettingsStore.h"
#include "engine/GLDriver.h"
#include "engine/Log.h"
#include "engine/PngDecoder.h"
#include "engine/TextBox.h"
#include "engine/sdl/SdlAudioPlayer.h"
#include "engine/sdl/SdlGLView.h"
#include "engine/sdl/SdlInput.h"
#include "engine/sdl/WindowFit.h"

namespace engine {

namespace {

constexpr const char* kTag = "windowed";
// Larger than any screen, still far from what a GL driver or int arithmetic would choke on.
constexpr int kMaxSurfaceSide = 16384;
// A frame interval beyond this is a mistake; waiting it out would freeze the window.
constexpr double kMaxFrameInterval = 1.0;
// A window icon is a few kilobytes on the X server for each client that reads it; the desktop's own sizes
// stop at 512.
constexpr int kMaxIconSide = 512;

bool& backendAlive() {
    static bool alive = false;
    return alive;
}

std::string sdlError(const char* what) {
    return std::string(what) + " failed: " + SDL_GetError();
}

}  // namespace

std::unique_ptr<Backend> createWindowedBackend(const BackendConfig& config, std::string& error) {
    return SdlBackend::create(config, error);
}

std::unique_ptr<SdlBackend> SdlBackend::create(const BackendConfig& config, std::string& error) {
    if (config.width <= 0 || config.height <= 0 || config.width > kMaxSurfaceSide ||
        config.height > kMaxSurfaceSide) {
        error = "bad window size " + std::to_string(config.width) + "x" + std::to_string(config.height);
        return nullptr;
    }
    if (backendAlive()) {
        error = "a window is already open";
        return nullptr;
    }
    std::unique_ptr<SdlBackend> backend(new SdlBackend());
    if (!backend->open(config, error)) {
        return nullptr;
    }
    backend->installServices(config);
    return backend;
}

SdlBackend::SdlBackend() {
    backendAlive() = true;
}

SdlBackend::~SdlBackend() {
    Director* const director = Director::getInstance();
    if (view_ && director->getOpenGLView() == view_.get()) {
        director->setOpenGLView(nullptr);
    }
    if (audio_ && &AudioPlayer::current() == audio_.get()) {
        AudioPlayer::install(nullptr);
    }
    if (settings_ && &SettingsStore::current() == settings_.get()) {
        SettingsStore::install(nullptr);
    }
    Clock::install(nullptr);
    if (window_) {
        rememberWindowSize();
    }
    settings_.reset();
    audio_.reset();
    input_.reset();
    view_.reset();
    if (context_) {
        kept_.release();
        SDL_GL_DeleteContext(context_);
    }
    if (window_) {
        SDL_DestroyWindow(window_);
    }
    if (sdlStarted_) {
        SDL_Quit();
    }
    backendAlive() = false;
}

// An ES 2.0 context (a driver may give a later version, which keeps to 2.0's calls) on an RGBA8 buffer.
void SdlBackend::askForContext() {
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 2);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
}

bool SdlBackend::open(const BackendConfig& config, std::string& error) {
    // A touch screen would otherwise also move the mouse, and a mouse also touch: each press twice.
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    keepGLDriverLoaded();
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        error = "no display: " + sdlError("SDL_Init");
        return false;
    }
    sdlStarted_ = true;
    // Game pads are welcome, not needed: without them the keyboard and the mouse still play.
    if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) {
        Log::info(kTag, "no game controllers: %s", SDL_GetError());
    }

    askForContext();

    int width = config.width;
    int height = config.height;
    windowFile_ = config.windowFile;
    if (config.fitToDisplay) {
        const std::optional<WindowSize> remembered =
            windowFile_.empty() ? std::nullopt : readWindowFile(windowFile_);
        SDL_Rect usable = {};
        if (remembered) {
            width = remembered->width;
            height = remembered->height;
        } else if (SDL_GetDisplayUsableBounds(0, &usable) == 0) {
            const WindowSize fitted = fitWindow(config.width, config.height, usable.h);
            width = fitted.width;
            height = fitted.height;
        }
    }
    windowedWidth_ = width;
    windowedHeight_ = height;
    // High-density displays give a drawable larger than the window: the game draws at the drawable's size.
    // Hidden until it has its icon, which a window manager reads as the window appears.
    window_ = SDL_CreateWindow(
        "Quarvel", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height,
        SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (!window_) {
        error = sdlError("SDL_CreateWindow");
        return false;
    }
    if (!config.iconFile.empty()) {
        setIcon(config.iconFile);
    }
    SDL_ShowWindow(window_);
    context_ = SDL_GL_CreateContext(window_);
    if (!context_) {
        error = "no OpenGL ES 2.0 context: " + sdlError("SDL_GL_CreateContext");
        return false;
    }
    if (SDL_GL_MakeCurrent(window_, context_) != 0) {
        error = sdlError("SDL_GL_MakeCurrent");
        return false;
    }
    // The frame pacing in endFrame() covers the case where vsync is refused. On the virtual clock the
    // window draws as fast as it can, as the offscreen surface does.
    SDL_GL_SetSwapInterval(config.virtualClock ? 0 : 1);

    view_ = std::make_unique<SdlGLView>(window_);
    view_->setLetterboxed(true);
    input_ = std::make_unique<SdlInput>(*view_, window_);
    remeasure();
    const auto* const version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    const Size frame = view_->getFrameSize();
    Log::info(kTag, "window %gx%g, %s", frame.width, frame.height, version ? version : "unknown GL");

    // SDL starts with text input on; it stays off until a text box has focus.
    SDL_StopTextInput();
    lastFrameEnd_ = SDL_GetPerformanceCounter();
    return true;
}

void SdlBackend::installServices(const BackendConfig& config) {
    if (config.virtualClock) {
        virtualClock_ = std::make_unique<VirtualClock>(config.startSeconds);
    }
    Clock::install(virtualClock_.get());
    audio_ = std::make_unique<SdlAudioPlayer>();
    AudioPlayer::install(audio_.get());
    if (!config.dataDirectory.empty()) {
        settings_ = std::make_unique<FileSettingsStore>(config.dataDirectory);
        SettingsStore::install(settings_.get());
    }
}

bool SdlBackend::showsOverlay() const {
    return input_ && input_->overlayShown();
}

void SdlBackend::setKeyListener(std::function<void(const std::string&)> listener) {
    input_->setKeyListener(std::move(listener));
}

void SdlBackend::setPointerListener(std::function<void(bool, float, float)> listener) {
    input_->setPointerListener(std::move(listener));
}

GLView& SdlBackend::view() {
    return *view_;
}

bool SdlBackend::pollEvents() {
    if (quit_) {
        return false;
    }
    updateTextInput();
    // SDL's sizes may be only what it asked for (a full screen or a resize nobody gave); the window's own are
    // taken each frame, so that whatever a window manager did, or did not do, shows as it is.
    remeasure();
    // The game sets its design after the first frame size is known; the bars follow from then on.
    const Size design = view_->getDesignResolutionSize();
    if (design.width != viewportDesign_.width || design.height != viewportDesign_.height) {
        resizeSurface();
    }
    SDL_Event event = {};
    while (SDL_PollEvent(&event)) {
        if (event.type == SDL_QUIT) {
            input_->flushTouches();
            quit_ = true;
            return false;
        }
        if (handleWindowKey(event)) {
            continue;
        }
        if (!input_->handle(event) && event.type == SDL_WINDOWEVENT) {
            handleWindowEvent(event);
        }
        // A touch may have focused or closed a text box.
        updateTextInput();
    }
    input_->flushTouches();
    return true;
}

void SdlBackend::handleWindowEvent(const SDL_Event& event) {
    // Whatever happened to the window, its next frame is drawn and shown, not taken as still on show.
    lastFrameShown_ = false;
    switch (event.window.event) {
        case SDL_WINDOWEVENT_FOCUS_LOST:
        case SDL_WINDOWEVENT_MINIMIZED:
            enterBackground();
            break;
        case SDL_WINDOWEVENT_FOCUS_GAINED:
        case SDL_WINDOWEVENT_RESTORED:
            enterForeground();
            break;
        case SDL_WINDOWEVENT_LEAVE:
            input_->pointerLeft();
            break;
        case SDL_WINDOWEVENT_SIZE_CHANGED:
            if (!fullscreen_) {
                SDL_GetWindowSize(window_, &windowedWidth_, &windowedHeight_);
            }
            remeasure();
            break;
        default:
            break;
    }
}

void SdlBackend::enterBackground() {
    Application* const application = Application::getInstance();
    if (inBackground_ || !application) {
        return;
    }
    // A finger still down when the app leaves would never come up; the game hears it cancelled instead.
    input_->cancelTouches();
    inBackground_ = true;
    application->applicationDidEnterBackground();
}

void SdlBackend::enterForeground() {
    Application* const application = Application::getInstance();
    if (!inBackground_ || !application) {
        return;
    }
    inBackground_ = false;
    application->applicationWillEnterForeground();
}

void SdlBackend::updateTextInput() {
    const bool wanted = TextBox::focused() != nullptr;
    if (wanted && !SDL_IsTextInputActive()) {
        SDL_StartTextInput();
    } else if (!wanted && SDL_IsTextInputActive()) {
        SDL_StopTextInput();
    }
}

void SdlBackend::remeasure() {
    const WindowExtent now = measureWindow(window_);
    if (now == extent_) {
        return;
    }
    extent_ = now;
    input_->setWindowExtent(now);
    lastFrameShown_ = false;
    resizeSurface();
}

void SdlBackend::resizeSurface() {
    view_->setFrameSize(static_cast<float>(extent_.pixelWidth), static_cast<float>(extent_.pixelHeight));
    // A new size is a new framebuffer: nothing of the last frame is in it until one is drawn whole.
    keptHoldsFrame_ = false;
    kept_.resize(extent_.pixelWidth, extent_.pixelHeight);
    viewportDesign_ = view_->getDesignResolutionSize();
    const Viewport shown = view_->viewport();
    // The clear at the start of each frame covers the whole surface: the bars stay black.
    glViewport(static_cast<GLint>(shown.x), static_cast<GLint>(shown.y), static_cast<GLsizei>(shown.width),
               static_cast<GLsizei>(shown.height));
}

bool SdlBackend::handleWindowKey(const SDL_Event& event) {
    if (event.type != SDL_KEYDOWN) {
        return false;
    }
    const SDL_Keycode key = event.key.keysym.sym;
    const bool alt = (event.key.keysym.mod & KMOD_ALT) != 0;
    if (key != SDLK_F11 && !(alt && (key == SDLK_RETURN || key == SDLK_KP_ENTER))) {
        return false;
    }
    if (event.key.repeat == 0) {
        toggleFullscreen();
    }
    return true;
}

void SdlBackend::toggleFullscreen() {
    const bool wanted = !fullscreen_;
    if (SDL_SetWindowFullscreen(window_, wanted ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0) {
        Log::write(kTag, "%s", sdlError("SDL_SetWindowFullscreen").c_str());
        return;
    }
    fullscreen_ = wanted;
    // Without a window manager nobody gives the window its old size back.
    if (!wanted) {
        SDL_SetWindowSize(window_, windowedWidth_, windowedHeight_);
    }
    // A window manager answers in its own time, and without one the window keeps its size: the frames to
    // come measure what it really became.
    remeasure();
    Log::info(kTag, "full screen %s; the window is %dx%d for now", wanted ? "on" : "off", extent_.width,
              extent_.height);
}

void SdlBackend::setIcon(const std::string& path) {
    Image icon;
    // The decoder says what was wrong with a file that is there; one that is not costs a line of its own.
    if (!PngDecoder::decodeFile(path, icon) || icon.width > kMaxIconSide || icon.height > kMaxIconSide) {
        Log::info(kTag, "no window icon from %s", path.c_str());
        return;
    }
    SDL_Surface* const surface = SDL_CreateRGBSurfaceWithFormatFrom(
        icon.pixels.data(), icon.width, icon.height, icon.bytesPerPixel() * 8,
        icon.width * icon.bytesPerPixel(), icon.hasAlpha ? SDL_PIXELFORMAT_RGBA32 : SDL_PIXELFORMAT_RGB24);
    if (!surface) {
        Log::write(kTag, "%s", sdlError("SDL_CreateRGBSurfaceWithFormatFrom").c_str());
        return;
    }
    // SDL copies the pixels into the window's own property; the surface and the image go now.
    SDL_SetWindowIcon(window_, surface);
    SDL_FreeSurface(surface);
}

void SdlBackend::rememberWindowSize() {
    if (windowFile_.empty() || windowedWidth_ <= 0 || windowedHeight_ <= 0) {
        return;
    }
    if (!writeWindowFile(windowFile_, WindowSize{windowedWidth_, windowedHeight_})) {
        Log::write(kTag, "cannot keep the window's size in %s", windowFile_.c_str());
    }
}

void SdlBackend::endFrame() {
    kept_.present();
    view_->swapBuffers();
    lastFrameShown_ = true;
    // The overlay is drawn over the game's frame: the next frame starts from a picture of the game alone.
    keptHoldsFrame_ = !showsOverlay();
    waitForInterval();
}

void SdlBackend::endFrameUnchanged() {
    // What the window lost (exposed, restored) is shown again from the kept picture, not drawn again.
    if (!lastFrameShown_ && keepsDrawnFrame()) {
        kept_.present();
        view_->swapBuffers();
        lastFrameShown_ = true;
    }
    waitForInterval();
}

void SdlBackend::waitForInterval() {
    if (virtualClock_) {
        virtualClock_->advanceFrame();
        return;
    }
    const double requested = Director::getInstance()->getAnimationInterval();
    const double interval = requested > 0.0 ? std::min(requested, kMaxFrameInterval) : 0.0;
    const uint64_t frequency = SDL_GetPerformanceFrequency();
    const auto step = static_cast<uint64_t>(interval * static_cast<double>(frequency));
    const uint64_t target = lastFrameEnd_ + step;
    uint64_t now = SDL_GetPerformanceCounter();
    if (now < target) {
        // Whole milliseconds only: the remainder is left to the next frame's target, never spun away.
        const uint64_t milliseconds = (target - now) * 1000 / frequency;
        if (milliseconds > 0) {
            SDL_Delay(static_cast<Uint32>(milliseconds));
        }
        now = SDL_GetPerformanceCounter();
    }
    // After a stall (a debugger, a dragged window) start the cadence afresh instead of racing to catch up.
    lastFrameEnd_ = now > target + step ? now : target;
}

}  // namespace engine
