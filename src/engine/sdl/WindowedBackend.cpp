/*
 * Owns the window, the GL context and the services, and feeds the game from SDL's event queue.
 * create() opens the window and then installs the services; after that pollEvents() turns events
 * into touches, text and background changes, and endFrame() swaps and paces. Finger touches gather
 * in pending_ until a new phase, the same finger again, an event of another kind or an empty queue
 * sends them to the Director. The mouse goes there at once.
 */
#include "engine/sdl/WindowedBackend.h"

#include <GLES2/gl2.h>
#include <SDL.h>

#include <algorithm>
#include <cstring>

#include "engine/Application.h"
#include "engine/AudioPlayer.h"
#include "engine/Clock.h"
#include "engine/Director.h"
#include "engine/FileSettingsStore.h"
#include "engine/Log.h"
#include "engine/TextBox.h"
#include "engine/sdl/SdlAudioPlayer.h"
#include "engine/sdl/SdlGLView.h"

namespace engine {

namespace {

constexpr const char* kTag = "windowed";
// Larger than any screen, still far from what a GL driver or int arithmetic would choke on.
constexpr int kMaxSurfaceSide = 16384;
// A frame interval beyond this is a mistake; waiting it out would freeze the window.
constexpr double kMaxFrameInterval = 1.0;

// One flag for the whole process. The constructor sets it and the destructor clears it as its last
// step, so a create() that fails in open() leaves room for another try.
bool& backendAlive() {
    static bool alive = false;
    return alive;
}

// SDL keeps only its latest error text, so this has to run before another SDL call can replace it.
std::string sdlError(const char* what) {
    return std::string(what) + " failed: " + SDL_GetError();
}

}  // namespace

std::unique_ptr<Backend> createWindowedBackend(const BackendConfig& config, std::string& error) {
    return WindowedBackend::create(config, error);
}

std::unique_ptr<WindowedBackend> WindowedBackend::create(const BackendConfig& config, std::string& error) {
    if (config.width <= 0 || config.height <= 0 || config.width > kMaxSurfaceSide ||
        config.height > kMaxSurfaceSide) {
        error = "bad window size " + std::to_string(config.width) + "x" + std::to_string(config.height);
        return nullptr;
    }
    if (backendAlive()) {
        error = "a window is already open";
        return nullptr;
    }
    // From here on the constructor has set the alive flag. If open() fails, returning destroys the
    // half-open backend, and the destructor releases just the parts that were reached.
    std::unique_ptr<WindowedBackend> backend(new WindowedBackend());
    if (!backend->open(config, error)) {
        return nullptr;
    }
    backend->installServices(config);
    return backend;
}

WindowedBackend::WindowedBackend() {
    backendAlive() = true;
}

// The view, the player and the store are withdrawn only if they are still the installed ones, so a
// replacement put in by someone else stays; the clock is reset without such a check. The objects
// are then destroyed before the context, the window and SDL itself, because they were built on top
// of those.
WindowedBackend::~WindowedBackend() {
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

// Each step needs the one before it. The first failure fills error and returns false, leaving the
// clean-up to the destructor.
bool WindowedBackend::open(const BackendConfig& config, std::string& error) {
    // A touch screen would otherwise also move the mouse, and a mouse also touch: each press twice.
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        error = "no display: " + sdlError("SDL_Init");
        return false;
    }
    sdlStarted_ = true;

    // SDL reads these attributes while it creates the window and the context, so they have to be
    // set before both.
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
    // Needs the view made just above and a current context, since it sets the view's frame size
    // and the GL viewport together.
    resizeSurface();
    const auto* const version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    const Size frame = view_->getFrameSize();
    Log::write(kTag, "window %gx%g, %s", frame.width, frame.height, version ? version : "unknown GL");

    // SDL starts with text input on; it stays off until a text box has focus.
    SDL_StopTextInput();
    // The pacing starts here: the first endFrame() aims at one interval after this moment.
    lastFrameEnd_ = SDL_GetPerformanceCounter();
    return true;
}

// Runs only after open() has succeeded. Without a data directory settings_ stays empty and no
// store is installed here, which the destructor allows for.
void WindowedBackend::installServices(const BackendConfig& config) {
    Clock::install(nullptr);
    audio_ = std::make_unique<SdlAudioPlayer>();
    AudioPlayer::install(audio_.get());
    if (!config.dataDirectory.empty()) {
        settings_ = std::make_unique<FileSettingsStore>(config.dataDirectory);
        SettingsStore::install(settings_.get());
    }
}

GLView& WindowedBackend::view() {
    return *view_;
}

// Drains SDL's queue. A quit event ends the draining at once, and quit_ makes each later call
// return false too. Gathered touches are sent on quit as well as on an empty queue, so none waits
// for the next frame.
bool WindowedBackend::pollEvents() {
    if (quit_) {
        return false;
    }
    // The game may have moved the focus since the last poll, outside any event.
    updateTextInput();
    SDL_Event event = {};
    while (SDL_PollEvent(&event)) {
        if (event.type == SDL_QUIT) {
            flushTouches();
            quit_ = true;
            return false;
        }
        handle(event);
        // A touch may have focused or closed a text box.
        updateTextInput();
    }
    flushTouches();
    return true;
}

void WindowedBackend::handle(const SDL_Event& event) {
    if (event.type == SDL_FINGERDOWN || event.type == SDL_FINGERMOTION || event.type == SDL_FINGERUP) {
        handleFinger(event);
        return;
    }
    // Even an event ignored below sends the gathered fingers first, so a touch is heard before a
    // click or key that came after it.
    flushTouches();
    switch (event.type) {
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
        case SDL_MOUSEMOTION:
            handleMouse(event);
            break;
        case SDL_WINDOWEVENT:
            handleWindowEvent(event);
            break;
        case SDL_TEXTINPUT:
            if (TextBox* const box = TextBox::focused()) {
                // The field is fixed-size; never trust it to be terminated.
                box->insertText(
                    std::string(event.text.text, strnlen(event.text.text, sizeof event.text.text)));
            }
            break;
        case SDL_KEYDOWN:
            handleKey(event);
            break;
        default:
            break;
    }
}

void WindowedBackend::handleMouse(const SDL_Event& event) {
    const bool motion = event.type == SDL_MOUSEMOTION;
    // SDL's mouse copies of touches; the fingers themselves arrive as finger events.
    if ((motion ? event.motion.which : event.button.which) == SDL_TOUCH_MOUSEID) {
        return;
    }
    TouchPhase phase = TouchPhase::Moved;
    if (motion) {
        if (!mouseDown_) {
            return;
        }
    } else {
        const bool down = event.type == SDL_MOUSEBUTTONDOWN;
        // Comparing with mouseDown_ drops a second press, and also a release whose press was never
        // accepted or has already been cancelled.
        if (event.button.button != SDL_BUTTON_LEFT || down == mouseDown_) {
            return;
        }
        mouseDown_ = down;
        phase = down ? TouchPhase::Began : TouchPhase::Ended;
    }
    const int x = motion ? event.motion.x : event.button.x;
    const int y = motion ? event.motion.y : event.button.y;
    // The centre of the pixel: the top row then maps just below the top of the design, not onto its edge.
    mouse_ = view_->toDesign(0, static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f);
    // mouse_ keeps this position, so cancelTouches() can report where a button still held was last
    // seen.
    Director::getInstance()->dispatchTouches(phase, {mouse_});
}

void WindowedBackend::handleWindowEvent(const SDL_Event& event) {
    switch (event.window.event) {
        case SDL_WINDOWEVENT_FOCUS_LOST:
        case SDL_WINDOWEVENT_MINIMIZED:
            // One minimize can bring both a lost focus and a minimized event; inBackground_ lets
            // the game hear a single change.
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

// SDL gives finger positions as fractions of the window, so they are scaled by the frame size
// before the view maps them. A finger keeps the id chosen at its press until it lifts or is
// cancelled.
void WindowedBackend::handleFinger(const SDL_Event& event) {
    const SDL_TouchFingerEvent& finger = event.tfinger;
    const Size frame = view_->getFrameSize();
    const auto position = [&](int id) {
        return view_->toDesign(id, finger.x * frame.width, finger.y * frame.height);
    };
    const auto known = fingers_.find(finger.fingerId);
    if (event.type == SDL_FINGERDOWN) {
        if (known != fingers_.end()) {
            return;
        }
        // Takes the lowest free id from 1 up: with 1 and 3 held, the next finger gets 2. An id is
        // free again as soon as its finger lifts.
        int id = 1;
        while (std::any_of(fingers_.begin(), fingers_.end(),
                           [id](const auto& entry) { return entry.second.id == id; })) {
            ++id;
        }
        const Touch touch = position(id);
        fingers_.emplace(finger.fingerId, touch);
        queueTouch(TouchPhase::Began, touch);
        return;
    }
    // A finger that went down before the window had it is not the game's.
    if (known == fingers_.end()) {
        return;
    }
    const Touch touch = position(known->second.id);
    if (event.type == SDL_FINGERMOTION) {
        known->second = touch;
        queueTouch(TouchPhase::Moved, touch);
    } else {
        // The entry goes now, though the end may still wait in pending_. A new press may take the
        // same id at once; its other phase makes queueTouch() send the end first.
        fingers_.erase(known);
        queueTouch(TouchPhase::Ended, touch);
    }
}

// Handles the keys that edit a box without producing a text event. Key repeats are not filtered,
// so a held Backspace calls deleteBackward() again and again.
void WindowedBackend::handleKey(const SDL_Event& event) {
    TextBox* const box = TextBox::focused();
    if (!box) {
        return;
    }
    switch (event.key.keysym.sym) {
        case SDLK_BACKSPACE:
            box->deleteBackward();
            break;
        case SDLK_RETURN:
        case SDLK_KP_ENTER:
            box->pressReturn();
            break;
        default:
            break;
    }
}

void WindowedBackend::queueTouch(TouchPhase phase, const Touch& touch) {
    // A set holds one phase and each finger once. Moves of fingers 1 and 2 share a set, but a
    // second move of finger 1 sends that set first, so no step of its path is lost.
    const bool sameFinger =
        std::any_of(pending_.begin(), pending_.end(), [&](const Touch& t) { return t.id == touch.id; });
    if (!pending_.empty() && (phase != pendingPhase_ || sameFinger)) {
        flushTouches();
    }
    pendingPhase_ = phase;
    pending_.push_back(touch);
}

void WindowedBackend::flushTouches() {
    if (pending_.empty()) {
        return;
    }
    // The set leaves pending_ before the dispatch, so game code that leads back here finds nothing
    // to send twice. The clear() is needed because a moved-from vector has no promised content.
    const std::vector<Touch> touches = std::move(pending_);
    pending_.clear();
    Director::getInstance()->dispatchTouches(pendingPhase_, touches);
}

void WindowedBackend::cancelTouches() {
    // Sent first, so the game hears a gathered press before its cancel, and a finger whose end was
    // waiting is not cancelled as well.
    flushTouches();
    std::vector<Touch> held;
    if (mouseDown_) {
        held.push_back(mouse_);
        mouseDown_ = false;
    }
    for (const auto& entry : fingers_) {
        held.push_back(entry.second);
    }
    // With the entries gone, later moves and lifts of these fingers are ignored until they press
    // anew.
    fingers_.clear();
    if (!held.empty()) {
        Director::getInstance()->dispatchTouches(TouchPhase::Cancelled, held);
    }
}

void WindowedBackend::enterBackground() {
    Application* const application = Application::getInstance();
    if (inBackground_ || !application) {
        return;
    }
    // A finger still down when the app leaves would never come up; the game hears it cancelled instead.
    cancelTouches();
    // Set only when there is an application to tell; without one the state stays as it was, and a
    // later loss of focus still counts.
    inBackground_ = true;
    application->applicationDidEnterBackground();
}

void WindowedBackend::enterForeground() {
    Application* const application = Application::getInstance();
    // Only an earlier enterBackground() is answered, so the focus gained when the window first
    // opens does not tell the game that it has returned.
    if (!inBackground_ || !application) {
        return;
    }
    inBackground_ = false;
    application->applicationWillEnterForeground();
}

void WindowedBackend::updateTextInput() {
    // Text events arrive only while SDL's text input is on. It is switched just when the focus and
    // SDL's state differ, so calling this after each event costs little.
    const bool wanted = TextBox::focused() != nullptr;
    if (wanted && !SDL_IsTextInputActive()) {
        SDL_StartTextInput();
    } else if (!wanted && SDL_IsTextInputActive()) {
        SDL_StopTextInput();
    }
}

void WindowedBackend::resizeSurface() {
    int width = 0;
    int height = 0;
    // GL draws into the drawable, so its size is asked for and not the window's.
    SDL_GL_GetDrawableSize(window_, &width, &height);
    view_->setFrameSize(static_cast<float>(width), static_cast<float>(height));
    glViewport(0, 0, width, height);
}

// Swaps, then sleeps until one interval after the previous target. With a counter of 1,000,000
// ticks a second and an interval of 1/60 s, step is 16666; if the swap ends 10000 ticks in, 6666
// remain and 6 ms are slept. The target, not the waking time, becomes the next start, so the 666
// ticks left over do not add up to drift.
void WindowedBackend::endFrame() {
    view_->swapBuffers();
    const double requested = Director::getInstance()->getAnimationInterval();
    // An interval of zero or less means no waiting: step is 0, and the next frame counts from now.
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
        // Read again because SDL_Delay() may oversleep. A frame late by no more than one step
        // keeps its target, which shortens the next wait.
        now = SDL_GetPerformanceCounter();
    }
    // After a stall (a debugger, a dragged window) start the cadence afresh instead of racing to catch up.
    lastFrameEnd_ = now > target + step ? now : target;
}

}  // namespace engine
