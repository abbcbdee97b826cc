/*
 * Runs the engine without a window by drawing offscreen through EGL's surfaceless platform.
 * create() opens the display, then a pbuffer or, failing that, a framebuffer object, and only
 * after that installs the clock, audio, settings store and signal handlers for the whole process.
 * Each frame, pollEvents() reports whether a signal has asked for an end, and endFrame() swaps,
 * waits for the drawing and steps the clock. The destructor undoes these steps and also copes with
 * a backend that opened only partway. Backends in one process share the quit flag and the count of
 * display users.
 */
#include "engine/headless/HeadlessBackend.h"

#include <EGL/eglext.h>

#include <cstdio>
#include <cstring>
#include <vector>

#include "engine/Director.h"
#include "engine/GLDriver.h"
#include "engine/Log.h"
#include "engine/SettingsStore.h"

namespace engine {

namespace {

constexpr const char* kTag = "headless";

// A signal handler may portably write only such a type. The flag belongs to the process, so one
// Ctrl+C ends the loop of whichever backend polls next.
volatile std::sig_atomic_t quitRequested = 0;

// Sets the flag and nothing more, since little else is allowed inside a signal handler; the
// shutdown itself runs in ordinary code once pollEvents() returns false.
void requestQuit(int) {
    quitRequested = 1;
}

// All backends share the one surfaceless display; it is terminated when the last of them lets go.
int& displayUsers() {
    // A plain int without a lock, so backends must not be created or destroyed on two threads at
    // once. openDisplay() raises it and the destructor lowers it.
    static int users = 0;
    return users;
}

const char* eglErrorName(EGLint code) {
    switch (code) {
        case EGL_SUCCESS:
            return "EGL_SUCCESS";
        case EGL_NOT_INITIALIZED:
            return "EGL_NOT_INITIALIZED";
        case EGL_BAD_ACCESS:
            return "EGL_BAD_ACCESS";
        case EGL_BAD_ALLOC:
            return "EGL_BAD_ALLOC";
        case EGL_BAD_ATTRIBUTE:
            return "EGL_BAD_ATTRIBUTE";
        case EGL_BAD_CONFIG:
            return "EGL_BAD_CONFIG";
        case EGL_BAD_CONTEXT:
            return "EGL_BAD_CONTEXT";
        case EGL_BAD_CURRENT_SURFACE:
            return "EGL_BAD_CURRENT_SURFACE";
        case EGL_BAD_DISPLAY:
            return "EGL_BAD_DISPLAY";
        case EGL_BAD_MATCH:
            return "EGL_BAD_MATCH";
        case EGL_BAD_NATIVE_PIXMAP:
            return "EGL_BAD_NATIVE_PIXMAP";
        case EGL_BAD_NATIVE_WINDOW:
            return "EGL_BAD_NATIVE_WINDOW";
        case EGL_BAD_PARAMETER:
            return "EGL_BAD_PARAMETER";
        case EGL_BAD_SURFACE:
            return "EGL_BAD_SURFACE";
        case EGL_CONTEXT_LOST:
            return "EGL_CONTEXT_LOST";
        default:
            return "unknown EGL error";
    }
}

// Takes the EGL error at once: any later EGL call would replace it.
std::string eglFailure(const char* call) {
    const EGLint code = eglGetError();
    char text[160] = {};
    // Gives, for example, "eglMakeCurrent failed: EGL_BAD_MATCH (0x3009)". The number keeps a code
    // missing from the table above identifiable.
    std::snprintf(text, sizeof text, "%s failed: %s (0x%04x)", call, eglErrorName(code),
                  static_cast<unsigned>(code));
    return text;
}

// Extension strings are space-separated names; a plain substring search would take a prefix for a match.
bool hasExtension(const char* extensions, const char* name) {
    // eglQueryString returns null when the query fails; that counts as not having the extension.
    if (extensions == nullptr) {
        return false;
    }
    const size_t length = std::strlen(name);
    // A rejected hit moves the search on by one character instead of ending it. Looking for
    // EGL_KHR_image in "EGL_KHR_image_base EGL_KHR_image", the hit at 0 is followed by '_' and
    // fails; the one at 19 ends the string and matches.
    for (const char* at = std::strstr(extensions, name); at != nullptr; at = std::strstr(at + 1, name)) {
        // The first test guards the second: at[-1] would lie before the string when the hit is at
        // its start.
        const bool startsName = at == extensions || at[-1] == ' ';
        const bool endsName = at[length] == '\0' || at[length] == ' ';
        if (startsName && endsName) {
            return true;
        }
    }
    return false;
}

EGLint configAttribute(EGLDisplay display, EGLConfig config, EGLint attribute) {
    // EGL leaves the value alone when the query fails, so a failure reads as 0 and cannot pass
    // chooseConfig()'s test for 8.
    EGLint value = 0;
    eglGetConfigAttrib(display, config, attribute, &value);
    return value;
}

}  // namespace

std::unique_ptr<Backend> createHeadlessBackend(const BackendConfig& config, std::string& error) {
    return HeadlessBackend::create(config, HeadlessBackend::Target::Automatic, error);
}

// Services and signal handlers come last, so a failed open leaves those of the process untouched.
// On that path the unique_ptr runs the destructor, which releases whatever open() had already
// made.
std::unique_ptr<HeadlessBackend> HeadlessBackend::create(const BackendConfig& config, Target target,
                                                         std::string& error) {
    if (config.width <= 0 || config.height <= 0) {
        error = "the headless surface needs a positive size, not " + std::to_string(config.width) + "x" +
                std::to_string(config.height);
        return nullptr;
    }
    std::unique_ptr<HeadlessBackend> backend(new HeadlessBackend(config));
    if (!backend->open(target, error)) {
        return nullptr;
    }
    backend->installServices();
    backend->installSignalHandlers();
    return backend;
}

// Touches neither EGL nor the process; the steps that can fail are in open(), which can report
// why.
HeadlessBackend::HeadlessBackend(const BackendConfig& config)
    : config_(config), clock_(config.startSeconds) {}

HeadlessBackend::~HeadlessBackend() {
    if (signalsInstalled_) {
        sigaction(SIGINT, &previousInterrupt_, nullptr);
        sigaction(SIGTERM, &previousTerminate_, nullptr);
    }
    // Only what is still ours goes back to the defaults; a service someone installed since stays.
    if (servicesInstalled_) {
        if (&Clock::current() == &clock_) {
            Clock::install(nullptr);
        }
        if (&AudioPlayer::current() == &audio_) {
            AudioPlayer::install(nullptr);
        }
        if (settings_ && &SettingsStore::current() == settings_.get()) {
            SettingsStore::install(nullptr);
        }
    }
    // The director must let go of the view before it is destroyed below, or it would keep a
    // dangling pointer.
    if (view_ && Director::getInstance()->getOpenGLView() == view_.get()) {
        Director::getInstance()->setOpenGLView(nullptr);
    }
    view_.reset();
    // Has to precede eglTerminate, because destroying the surface and context needs a live
    // display.
    closeContext();
    // The flag is tested first, so a backend that never initialised the display leaves the count
    // alone. With two backends, the first to go takes it from 2 to 1 and the display stays; the
    // second reaches 0 and terminates it.
    if (displayInitialised_ && --displayUsers() == 0) {
        eglTerminate(display_);
    }
}

bool HeadlessBackend::pollEvents() {
    return quitRequested == 0;
}

void HeadlessBackend::endFrame() {
    // Needs the view, which open() creates as its last step, so no frame can end on a backend that
    // failed to open.
    view_->swapBuffers();
    // Nothing else paces a headless run: without a wait, the driver queues frame after frame of drawing
    // (a software GL keeps dozens, each with its own copy of the frame's vertices and bins, about 300 MB
    // in all) while the game races ahead. One frame in flight at most, as a display's swap would allow.
    glFinish();
    clock_.advanceFrame();
}

bool HeadlessBackend::open(Target target, std::string& error) {
    if (!openDisplay(error)) {
        return false;
    }
    bool opened = false;
    if (target == Target::Automatic) {
        // Kept apart from the caller's error, because a missing pbuffer is no failure while the
        // framebuffer object can still take over.
        std::string pbufferError;
        opened = openPbuffer(pbufferError);
        if (!opened) {
            Log::info(kTag, "no pbuffer (%s); drawing into a framebuffer object", pbufferError.c_str());
            // openPbuffer() can fail with a context or surface already made; the next
            // createContext() would overwrite the handle and leak it.
            closeContext();
        }
    }
    if (!opened && !openFramebufferObject(error)) {
        return false;
    }
    glViewport(0, 0, config_.width, config_.height);
    view_ = std::make_unique<HeadlessGLView>(display_, surface_, config_.width, config_.height);
    return true;
}

bool HeadlessBackend::openDisplay(std::string& error) {
    // Platform extensions are client extensions, queried without a display because they decide
    // whether one can be obtained.
    const char* clientExtensions = eglQueryString(EGL_NO_DISPLAY, EGL_EXTENSIONS);
    if (!hasExtension(clientExtensions, "EGL_MESA_platform_surfaceless")) {
        error = "EGL offers no surfaceless platform (EGL_MESA_platform_surfaceless is missing)";
        return false;
    }
    const auto getPlatformDisplayExt =
        reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
    // Prefers the extension's entry point and falls back to the EGL 1.5 core function. Their
    // attribute lists differ in type, but a null list suits both.
    display_ = getPlatformDisplayExt
                   ? getPlatformDisplayExt(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr)
                   : eglGetPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
    if (display_ == EGL_NO_DISPLAY) {
        error = eglFailure("eglGetPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA)");
        return false;
    }
    EGLint major = 0;
    EGLint minor = 0;
    keepGLDriverLoaded();
    // Initialising a display that is already initialised succeeds, so a second backend passes here
    // and only raises the count.
    if (!eglInitialize(display_, &major, &minor)) {
        error = eglFailure("eglInitialize");
        return false;
    }
    // Flag and count change together, before anything else can fail: if eglBindAPI fails next, the
    // destructor still gives this use back.
    displayInitialised_ = true;
    ++displayUsers();
    if (!eglBindAPI(EGL_OPENGL_ES_API)) {
        error = eglFailure("eglBindAPI(EGL_OPENGL_ES_API)");
        return false;
    }
    return true;
}

// On failure, what was made so far stays in the members for closeContext() to release.
bool HeadlessBackend::openPbuffer(std::string& error) {
    EGLConfig config = nullptr;
    if (!chooseConfig(EGL_PBUFFER_BIT, config, error) || !createContext(config, error)) {
        return false;
    }
    // Without EGL_LARGEST_PBUFFER, a size the driver cannot provide makes the call fail instead of
    // yielding a smaller surface.
    const EGLint attributes[] = {EGL_WIDTH, config_.width, EGL_HEIGHT, config_.height, EGL_NONE};
    surface_ = eglCreatePbufferSurface(display_, config, attributes);
    if (surface_ == EGL_NO_SURFACE) {
        error = eglFailure("eglCreatePbufferSurface");
        return false;
    }
    if (!eglMakeCurrent(display_, surface_, surface_, context_)) {
        error = eglFailure("eglMakeCurrent");
        return false;
    }
    return true;
}

bool HeadlessBackend::openFramebufferObject(std::string& error) {
    // Unlike the platform extension, this one belongs to the display, so it is looked up there
    // after eglInitialize.
    if (!hasExtension(eglQueryString(display_, EGL_EXTENSIONS), "EGL_KHR_surfaceless_context")) {
        error = "EGL has neither a pbuffer nor a surfaceless context (EGL_KHR_surfaceless_context)";
        return false;
    }
    EGLConfig config = nullptr;
    // A surface type of 0 is an empty mask and rules nothing out; leaving the attribute off would
    // ask for window support.
    if (!chooseConfig(0, config, error) || !createContext(config, error)) {
        return false;
    }
    if (!eglMakeCurrent(display_, EGL_NO_SURFACE, EGL_NO_SURFACE, context_)) {
        error = eglFailure("eglMakeCurrent(EGL_NO_SURFACE)");
        return false;
    }
    GLint maxSize = 0;
    // GL calls need a current context, so the limit can be read only now. With a limit of 8192, a
    // 9000x100 request is refused here, before glTexImage2D would reject it.
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxSize);
    if (config_.width > maxSize || config_.height > maxSize) {
        error = "the framebuffer object cannot be larger than " + std::to_string(maxSize) + " pixels a side";
        return false;
    }
    // A texture rather than a renderbuffer: ES 2.0 renderbuffers have no 8-bit RGBA format.
    glGenTextures(1, &colourTexture_);
    glBindTexture(GL_TEXTURE_2D, colourTexture_);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, config_.width, config_.height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                 nullptr);
    // GL's default minifying filter expects mipmaps, and this texture has level 0 alone.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glBindTexture(GL_TEXTURE_2D, 0);
    glGenFramebuffers(1, &framebuffer_);
    // Stays bound on return, as the drawing target. With no surface there is no usable framebuffer
    // 0, so code that binds another framebuffer must bind this one again afterwards.
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
    // Colour is the only attachment, so depth and stencil tests have no buffer to work on in this
    // mode.
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, colourTexture_, 0);
    const GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
    if (status != GL_FRAMEBUFFER_COMPLETE) {
        char text[96] = {};
        std::snprintf(text, sizeof text, "the framebuffer object is incomplete (status 0x%04x)",
                      static_cast<unsigned>(status));
        error = text;
        return false;
    }
    // Without a surface the context starts with an empty viewport; the game reads the viewport as its size.
    glViewport(0, 0, config_.width, config_.height);
    return true;
}

// Asks EGL twice, first for the number of matches and then for the matches themselves, and takes
// the first with exact channel sizes. `config` is written only on success.
bool HeadlessBackend::chooseConfig(EGLint surfaceType, EGLConfig& config, std::string& error) const {
    const EGLint attributes[] = {EGL_SURFACE_TYPE, surfaceType, EGL_RENDERABLE_TYPE, EGL_OPENGL_ES2_BIT,
                                 EGL_RED_SIZE,     8,           EGL_GREEN_SIZE,      8,
                                 EGL_BLUE_SIZE,    8,           EGL_ALPHA_SIZE,      8,
                                 EGL_NONE};
    EGLint count = 0;
    if (!eglChooseConfig(display_, attributes, nullptr, 0, &count)) {
        error = eglFailure("eglChooseConfig");
        return false;
    }
    std::vector<EGLConfig> configs(static_cast<size_t>(count > 0 ? count : 0));
    if (count > 0 && !eglChooseConfig(display_, attributes, configs.data(), count, &count)) {
        error = eglFailure("eglChooseConfig");
        return false;
    }
    // The second call reports how many it really wrote; trimming to that keeps unfilled null
    // entries out of the loop.
    configs.resize(static_cast<size_t>(count > 0 ? count : 0));
    // The sizes asked for are minimums and larger colours sort first; screenshots and read-backs want
    // exactly 8 bits a channel.
    for (const EGLConfig candidate : configs) {
        if (configAttribute(display_, candidate, EGL_RED_SIZE) == 8 &&
            configAttribute(display_, candidate, EGL_GREEN_SIZE) == 8 &&
            configAttribute(display_, candidate, EGL_BLUE_SIZE) == 8 &&
            configAttribute(display_, candidate, EGL_ALPHA_SIZE) == 8) {
            config = candidate;
            return true;
        }
    }
    error = std::string("eglChooseConfig found no RGBA8 OpenGL ES 2.0 config") +
            (surfaceType == EGL_PBUFFER_BIT ? " with pbuffers" : "");
    return false;
}

// Shares no objects with another context, so GL names from one backend mean nothing in another.
// Overwrites context_, so an earlier context must be closed first.
bool HeadlessBackend::createContext(EGLConfig config, std::string& error) {
    const EGLint attributes[] = {EGL_CONTEXT_CLIENT_VERSION, 2, EGL_NONE};
    context_ = eglCreateContext(display_, config, EGL_NO_CONTEXT, attributes);
    if (context_ == EGL_NO_CONTEXT) {
        error = eglFailure("eglCreateContext");
        return false;
    }
    return true;
}

// Can run repeatedly and on a half-opened backend: each handle is checked before release and reset
// after. open() relies on this between its two attempts, and the destructor calls it again.
void HeadlessBackend::closeContext() {
    // GL deletes act on whichever context is current. If another backend's is, these names could
    // belong to its objects, so they are left to die with their own context.
    if (context_ != EGL_NO_CONTEXT && eglGetCurrentContext() == context_) {
        // GL names die with the context anyway; deleting them keeps a shared driver's memory flat.
        if (framebuffer_ != 0) {
            glBindFramebuffer(GL_FRAMEBUFFER, 0);
            glDeleteFramebuffers(1, &framebuffer_);
        }
        if (colourTexture_ != 0) {
            glDeleteTextures(1, &colourTexture_);
        }
        // A context that is still current is only marked for destruction, so it is released before
        // eglDestroyContext.
        eglMakeCurrent(display_, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    }
    framebuffer_ = 0;
    colourTexture_ = 0;
    if (surface_ != EGL_NO_SURFACE) {
        eglDestroySurface(display_, surface_);
        surface_ = EGL_NO_SURFACE;
    }
    if (context_ != EGL_NO_CONTEXT) {
        eglDestroyContext(display_, context_);
        context_ = EGL_NO_CONTEXT;
    }
}

void HeadlessBackend::installServices() {
    // The services receive pointers to this backend's members, which is why the destructor
    // withdraws them before the members go.
    Clock::install(&clock_);
    AudioPlayer::install(&audio_);
    // Without a data directory, whichever settings store is already in use stays.
    if (!config_.dataDirectory.empty()) {
        settings_ = std::make_unique<FileSettingsStore>(config_.dataDirectory);
        SettingsStore::install(settings_.get());
    }
    servicesInstalled_ = true;
}

// Clears the flag before the handlers go in; the other way round, a signal arriving in between
// would be lost.
void HeadlessBackend::installSignalHandlers() {
    // A flag left by an earlier backend's Ctrl+C must not end this one.
    quitRequested = 0;
    struct sigaction action = {};
    action.sa_handler = requestQuit;
    sigemptyset(&action.sa_mask);
    // System calls that a signal interrupts are resumed where possible instead of failing with
    // EINTR; the loop learns of the signal at its next pollEvents().
    action.sa_flags = SA_RESTART;
    // The old handlers are saved for the destructor. Backends whose lives overlap must end in
    // reverse order of creation for the original handlers to come back.
    sigaction(SIGINT, &action, &previousInterrupt_);
    sigaction(SIGTERM, &action, &previousTerminate_);
    signalsInstalled_ = true;
}

}  // namespace engine
