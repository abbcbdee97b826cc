// The desktop backend: an SDL window with a GL ES 2.0 context, the mouse and SDL's finger events as
// touches, focus changes as background/foreground, SDL2_mixer audio and a settings file. The host gets it
// through createWindowedBackend(); only the backend's own tests name the class.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/Backend.h"
#include "engine/Types.h"

struct SDL_Window;
union SDL_Event;

namespace engine {

class FileSettingsStore;
class SdlAudioPlayer;
class SdlGLView;

class WindowedBackend : public Backend {
public:
    // SDL is one per process, so at most one backend lives at a time; a second create() fails.
    static std::unique_ptr<WindowedBackend> create(const BackendConfig& config, std::string& error);
    ~WindowedBackend() override;
    WindowedBackend(const WindowedBackend&) = delete;
    WindowedBackend& operator=(const WindowedBackend&) = delete;

    GLView& view() override;
    bool pollEvents() override;
    void endFrame() override;

private:
    WindowedBackend();

    bool open(const BackendConfig& config, std::string& error);
    void installServices(const BackendConfig& config);

    void handle(const SDL_Event& event);
    void handleMouse(const SDL_Event& event);
    void handleWindowEvent(const SDL_Event& event);
    void handleFinger(const SDL_Event& event);
    void handleKey(const SDL_Event& event);
    void queueTouch(TouchPhase phase, const Touch& touch);
    void flushTouches();
    void enterBackground();
    void enterForeground();
    void cancelTouches();
    void updateTextInput();
    void resizeSurface();

    bool sdlStarted_ = false;
    SDL_Window* window_ = nullptr;
    void* context_ = nullptr;
    std::unique_ptr<SdlGLView> view_;
    std::unique_ptr<SdlAudioPlayer> audio_;
    std::unique_ptr<FileSettingsStore> settings_;

    bool quit_ = false;
    bool inBackground_ = false;
    bool mouseDown_ = false;
    Touch mouse_;
    // By SDL's finger id, which is wide and arbitrary: the game sees small ids, 0 being the mouse's. The
    // last position is kept for a cancel.
    std::map<int64_t, Touch> fingers_;
    // Finger events of one phase that arrive together go to the game as one set, as a phone delivers them.
    TouchPhase pendingPhase_ = TouchPhase::Began;
    std::vector<Touch> pending_;
    uint64_t lastFrameEnd_ = 0;
};

}  // namespace engine
