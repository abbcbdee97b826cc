#include "engine/sdl/SdlBackend.h"

#include <GLES2/gl2.h>
#include <SDL.h>

#include <algorithm>
#include <cstring>

#include "engine/Application.h"
#include "engine/AudioPlayer.h"
#include "engine/Clock.h"
#include "engine/Director.h"
#include "engine/FileSettingsStore.h"
#include "engine/GLDriver.h"
#include "engine/Log.h"
#include "engine/TextBox.h"
#include "engine/sdl/SdlAudioPlayer.h"
#include "engine/sdl/SdlGLView.h"
#include "engine/sdl/SdlInput.h"

namespace engine {

namespace {

constexpr const char* kTag = "windowed";
// Larger than any screen, still far from what a GL driver or int arithmetic would choke on.
constexpr int kMaxSurfaceSide = 16384;
// A frame interval beyond this is a mistake; waiting it out would freeze the window.
constexpr double kMaxFrameInterval = 1.0;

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
    settings_.reset();
    audio_.reset();
    input_.reset();
    view_.reset();
    if (context_) {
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

    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 2);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);

    // No high-DPI flag: one window pixel is one surface pixel, even when the window is taller than the
    // screen (a 720x1280 phone surface on a laptop).
    window_ = SDL_CreateWindow("Quarvel", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, config.width,
                               config.height, SDL_WINDOW_OPENGL | SDL_WINDOW_SHOWN);
    if (!window_) {
        error = sdlError("SDL_CreateWindow");
        return false;
    }
    context_ = SDL_GL_CreateContext(window_);
    if (!context_) {
        error = "no OpenGL ES 2.0 context: " + sdlError("SDL_GL_CreateContext");
        return false;
    }
    if (SDL_GL_MakeCurrent(window_, context_) != 0) {
        error = sdlError("SDL_GL_MakeCurrent");
        return false;
    }
    // The frame pacing in endFrame() covers the case where vsync is refused.
    SDL_GL_SetSwapInterval(1);

    view_ = std::make_unique<SdlGLView>(window_);
    input_ = std::make_unique<SdlInput>(*view_);
    resizeSurface();
    const auto* const version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    const Size frame = view_->getFrameSize();
    Log::write(kTag, "window %gx%g, %s", frame.width, frame.height, version ? version : "unknown GL");

    // SDL starts with text input on; it stays off until a text box has focus.
    SDL_StopTextInput();
    lastFrameEnd_ = SDL_GetPerformanceCounter();
    return true;
}

void SdlBackend::installServices(const BackendConfig& config) {
    Clock::install(nullptr);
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

GLView& SdlBackend::view() {
    return *view_;
}

bool SdlBackend::pollEvents() {
    if (quit_) {
        return false;
    }
    updateTextInput();
    SDL_Event event = {};
    while (SDL_PollEvent(&event)) {
        if (event.type == SDL_QUIT) {
            input_->flushTouches();
            quit_ = true;
            return false;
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
        case SDL_WINDOWEVENT_SIZE_CHANGED:
            resizeSurface();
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

void SdlBackend::resizeSurface() {
    int width = 0;
    int height = 0;
    SDL_GL_GetDrawableSize(window_, &width, &height);
    view_->setFrameSize(static_cast<float>(width), static_cast<float>(height));
    glViewport(0, 0, width, height);
}

void SdlBackend::endFrame() {
    view_->swapBuffers();
    lastFrameShown_ = true;
    waitForInterval();
}

void SdlBackend::endFrameUnchanged() {
    waitForInterval();
}

void SdlBackend::waitForInterval() {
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
