// The offscreen backend: an OpenGL ES 2.0 context on Mesa's surfaceless EGL platform (software rendering),
// the virtual clock, a recording audio player and, given a data directory, the file settings store. The
// host's headless mode and the rendering tests use it; one backend lives at a time.
#pragma once

#include <EGL/egl.h>
#include <GLES2/gl2.h>

#include <csignal>
#include <memory>
#include <string>

#include "engine/AudioPlayer.h"
#include "engine/Backend.h"
#include "engine/Clock.h"
#include "engine/FileSettingsStore.h"
#include "engine/headless/HeadlessGLView.h"

namespace engine {

class HeadlessBackend : public Backend {
public:
    enum class Target {
        Automatic,          // a pbuffer, or a framebuffer object when the platform refuses pbuffers
        FramebufferObject,  // always the framebuffer object, so tests reach that path too
    };

    // nullptr and the failed call with its EGL error in `error`.
    static std::unique_ptr<HeadlessBackend> create(const BackendConfig& config, Target target,
                                                   std::string& error);

    ~HeadlessBackend() override;
    HeadlessBackend(const HeadlessBackend&) = delete;
    HeadlessBackend& operator=(const HeadlessBackend&) = delete;

    GLView& view() override { return *view_; }
    // False once SIGINT or SIGTERM arrived. Touches come from the host's script, not from here.
    bool pollEvents() override;
    // Shows the frame, then moves the virtual clock by exactly one frame.
    void endFrame() override;
    // A pbuffer or framebuffer object: showing a frame leaves it where it was drawn.
    bool keepsDrawnFrame() const override { return true; }

    VirtualClock& clock() { return clock_; }
    RecordingAudioPlayer& audio() { return audio_; }
    bool rendersToFramebufferObject() const { return framebuffer_ != 0; }

private:
    explicit HeadlessBackend(const BackendConfig& config);

    bool open(Target target, std::string& error);
    bool openDisplay(std::string& error);
    bool openPbuffer(std::string& error);
    bool openFramebufferObject(std::string& error);
    bool chooseConfig(EGLint surfaceType, EGLConfig& config, std::string& error) const;
    bool createContext(EGLConfig config, std::string& error);
    void closeContext();
    void installServices();
    void installSignalHandlers();

    const BackendConfig config_;
    EGLDisplay display_ = EGL_NO_DISPLAY;
    bool displayInitialised_ = false;
    EGLContext context_ = EGL_NO_CONTEXT;
    EGLSurface surface_ = EGL_NO_SURFACE;
    GLuint framebuffer_ = 0;
    GLuint colourTexture_ = 0;
    std::unique_ptr<HeadlessGLView> view_;
    VirtualClock clock_;
    RecordingAudioPlayer audio_;
    std::unique_ptr<FileSettingsStore> settings_;
    bool servicesInstalled_ = false;
    bool signalsInstalled_ = false;
    struct sigaction previousInterrupt_ = {};
    struct sigaction previousTerminate_ = {};
};

}  // namespace engine
