// The SDL backend's input: SDL's events turned into what the game hears. The left mouse button is touch 0,
// SDL's fingers are touches 1, 2, ... delivered in sets per phase as a phone delivers them, and typed text
// and the editing keys go to the focused text box. The backend owns one and hands it every event.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "engine/Types.h"
#include "engine/sdl/WindowExtent.h"

union SDL_Event;
struct SDL_Window;
struct _SDL_GameController;

namespace engine {

class GLView;

class SdlInput {
public:
    // Not owned; the view and window outlive the input. The view maps surface pixels to design units; the
    // window's extent (setWindowExtent) turns the mouse's window points into surface pixels.
    SdlInput(const GLView& view, SDL_Window* window);
    // Closes the game controllers it opened.
    ~SdlInput();
    SdlInput(const SdlInput&) = delete;
    SdlInput& operator=(const SdlInput&) = delete;

    // True when the event was input and is dealt with; any other event is the backend's. Touches gathered
    // before an event that is not a finger's are sent first, so the game hears everything in order.
    bool handle(const SDL_Event& event);
    // What the window really measures, each time the backend finds it changed.
    void setWindowExtent(const WindowExtent& extent) { extent_ = extent; }
    // Sends the finger touches gathered so far as one set.
    void flushTouches();
    // Every touch still down ends as cancelled: when the app leaves the foreground it would never come up.
    void cancelTouches();
    // F3 toggles the frame-cost overlay, which the host draws.
    bool overlayShown() const { return overlay_; }
    // Told of Escape, Enter, Space, N and the arrows going down while no text box has focus, and of a game
    // controller's buttons: the pad as the arrows, A as Enter, B as Escape, Start as "start".
    void setKeyListener(std::function<void(const std::string&)> listener) {
        keyListener_ = std::move(listener);
    }
    // Told of every mouse move, pressed or not, in design units, and of the mouse leaving the window.
    void setPointerListener(std::function<void(bool, float, float)> listener) {
        pointerListener_ = std::move(listener);
    }
    // The mouse has left the window.
    void pointerLeft() {
        if (pointerListener_) {
            pointerListener_(false, 0.0f, 0.0f);
        }
    }

private:
    void handleMouse(const SDL_Event& event);
    void handleFinger(const SDL_Event& event);
    void handleKey(const SDL_Event& event);
    // Opens controllers as they are plugged in (those present at start arrive the same way), closes them as
    // they go, and names their buttons.
    void handleController(const SDL_Event& event);
    // The mouse's window point in design units.
    Touch mouseAt(int x, int y) const;
    void queueTouch(TouchPhase phase, const Touch& touch);

    const GLView& view_;
    SDL_Window* window_;
    WindowExtent extent_;
    bool mouseDown_ = false;
    bool overlay_ = false;
    std::function<void(const std::string&)> keyListener_;
    // By joystick instance id.
    std::map<int32_t, _SDL_GameController*> controllers_;
    std::function<void(bool, float, float)> pointerListener_;
    Touch mouse_;
    // By SDL's finger id, which is wide and arbitrary: the game sees small ids, 0 being the mouse's. The
    // last position is kept for a cancel.
    std::map<int64_t, Touch> fingers_;
    // Finger events of one phase that arrive together go to the game as one set, as a phone delivers them.
    TouchPhase pendingPhase_ = TouchPhase::Began;
    std::vector<Touch> pending_;
};

}  // namespace engine
