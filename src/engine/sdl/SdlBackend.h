// The desktop backend: an SDL window with a GL ES 2.0 context, the mouse and SDL's finger events as
// touches, focus changes as background/foreground, SDL2_mixer audio and a settings file. The host gets it
// through createWindowedBackend(); only the backend's own tests name the class.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "engine/Backend.h"
#include "engine/Types.h"
#include "engine/sdl/KeptSurface.h"
#include "engine/sdl/WindowExtent.h"

struct SDL_Window;
union SDL_Event;

namespace engine {

class FileSettingsStore;
class SdlAudioPlayer;
class SdlGLView;
class SdlInput;
class VirtualClock;

class SdlBackend : public Backend {
public:
    // SDL is one per process, so at most one backend lives at a time; a second create() fails.
    static std::unique_ptr<SdlBackend> create(const BackendConfig& config, std::string& error);
    ~SdlBackend() override;
    SdlBackend(const SdlBackend&) = delete;
    SdlBackend& operator=(const SdlBackend&) = delete;

    GLView& view() override;
    bool pollEvents() override;
    bool showsOverlay() const override;
    bool isFullscreen() const { return fullscreen_; }
    void setKeyListener(std::function<void(const std::string&)> listener) override;
    void setPointerListener(std::function<void(bool, float, float)> listener) override;
    void endFrame() override;
    bool showsLastFrame() const override { return lastFrameShown_ || keepsDrawnFrame(); }
    void endFrameUnchanged() override;
    // The window draws into a kept framebuffer (where the GL has blits): once a frame has been drawn into it
    // at its present size, and no overlay was drawn over that frame, its pixels are the last frame's.
    bool keepsDrawnFrame() const override { return kept_.valid() && keptHoldsFrame_; }

private:
    SdlBackend();

    bool open(const BackendConfig& config, std::string& error);
    static void askForContext();
    void installServices(const BackendConfig& config);

    void handleWindowEvent(const SDL_Event& event);
    void enterBackground();
    void enterForeground();
    void updateTextInput();
    void resizeSurface();
    // Takes the window's real extent; where it changed, the surface and the input follow.
    void remeasure();
    void setIcon(const std::string& path);
    // F11 and Alt+Enter; true when the key was one of them.
    bool handleWindowKey(const SDL_Event& event);
    void toggleFullscreen();
    void rememberWindowSize();

    bool sdlStarted_ = false;
    SDL_Window* window_ = nullptr;
    void* context_ = nullptr;
    std::unique_ptr<SdlGLView> view_;
    std::unique_ptr<SdlInput> input_;
    std::unique_ptr<SdlAudioPlayer> audio_;
    std::unique_ptr<FileSettingsStore> settings_;
    std::unique_ptr<VirtualClock> virtualClock_;  // tests and benchmarks only

    std::string windowFile_;
    int windowedWidth_ = 0;  // the last size outside full screen: what is remembered
    int windowedHeight_ = 0;
    bool fullscreen_ = false;
    Size viewportDesign_;  // the design size the viewport was last worked out for
    WindowExtent extent_;  // what the window measured when last asked

    bool quit_ = false;
    bool inBackground_ = false;
    uint64_t lastFrameEnd_ = 0;
    // The window shows the last swapped frame, and no window event has asked for it to be drawn again.
    bool lastFrameShown_ = false;
    KeptSurface kept_;
    bool keptHoldsFrame_ = false;
    // Waits until the frame interval since the last frame's end has passed.
    void waitForInterval();
};

}  // namespace engine
