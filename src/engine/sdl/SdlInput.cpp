/*
 * Sorts SDL events into touches, typed text, key names and controller button names. Finger events
 * are gathered in pending_ and go out as a set when the phase changes, a finger comes round again,
 * another kind of event arrives or flushTouches() is called, so the last set waits for the caller
 * to flush it. The mouse skips that queue and is dispatched at once. fingers_ and mouseDown_
 * record what is down now, which lets stray releases be dropped and lets cancelTouches() end the
 * rest. Positions depend on extent_, and are left unscaled until setWindowExtent() has supplied
 * one.
 */
#include "engine/sdl/SdlInput.h"

#include <SDL.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <utility>

#include "engine/Director.h"
#include "engine/GLView.h"
#include "engine/TextBox.h"

namespace engine {

SdlInput::SdlInput(const GLView& view, SDL_Window* window) : view_(view), window_(window) {}

SdlInput::~SdlInput() {
    // The map holds a single open per instance id, so one close for each entry balances them.
    for (const auto& entry : controllers_) {
        SDL_GameControllerClose(entry.second);
    }
}

bool SdlInput::handle(const SDL_Event& event) {
    if (event.type == SDL_FINGERDOWN || event.type == SDL_FINGERMOTION || event.type == SDL_FINGERUP) {
        handleFinger(event);
        return true;
    }
    // This comes before the switch, so even an event handed back as unhandled, such as a window
    // event, pushes out the gathered touches first.
    flushTouches();
    switch (event.type) {
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
        case SDL_MOUSEMOTION:
            handleMouse(event);
            return true;
        case SDL_TEXTINPUT:
            // Text that arrives with no box focused is dropped, but still counts as handled.
            if (TextBox* const box = TextBox::focused()) {
                // The field is fixed-size; never trust it to be terminated.
                box->insertText(
                    std::string(event.text.text, strnlen(event.text.text, sizeof event.text.text)));
            }
            return true;
        case SDL_KEYDOWN:
            handleKey(event);
            return true;
        case SDL_CONTROLLERDEVICEADDED:
        case SDL_CONTROLLERDEVICEREMOVED:
        case SDL_CONTROLLERBUTTONDOWN:
            handleController(event);
            return true;
        default:
            return false;
    }
}

void SdlInput::handleMouse(const SDL_Event& event) {
    const bool motion = event.type == SDL_MOUSEMOTION;
    // SDL's mouse copies of touches; the fingers themselves arrive as finger events.
    if ((motion ? event.motion.which : event.button.which) == SDL_TOUCH_MOUSEID) {
        return;
    }
    TouchPhase phase = TouchPhase::Moved;
    if (motion) {
        const Touch at = mouseAt(event.motion.x, event.motion.y);
        // The pointer is told before the button is looked at, so hovering is heard too; only a
        // drag goes on to become a touch.
        if (pointerListener_) {
            pointerListener_(true, at.x, at.y);
        }
        if (!mouseDown_) {
            return;
        }
    } else {
        const bool down = event.type == SDL_MOUSEBUTTONDOWN;
        // A press while already down, or a release with no press on record, changes nothing. The
        // second happens when cancelTouches() has cleared mouseDown_ before the button comes up.
        if (event.button.button != SDL_BUTTON_LEFT || down == mouseDown_) {
            return;
        }
        mouseDown_ = down;
        phase = down ? TouchPhase::Began : TouchPhase::Ended;
    }
    // Kept in a member because cancelTouches() needs the last position when no further mouse event
    // comes.
    mouse_ = mouseAt(motion ? event.motion.x : event.button.x, motion ? event.motion.y : event.button.y);
    Director::getInstance()->dispatchTouches(phase, {mouse_});
}

Touch SdlInput::mouseAt(const int x, const int y) const {
    // On a high-density display a window point covers several surface pixels.
    const Size frame = view_.getFrameSize();
    // One factor, taken from the widths, serves both axes. With an extent 800 points wide and a
    // frame of 1600 pixels it is 2, so x = 10 becomes (10 + 0.5) * 2 = 21. An unknown extent gives
    // 1.
    const float density =
        extent_.width > 0 && frame.width > 0 ? frame.width / static_cast<float>(extent_.width) : 1.0f;
    // The centre of the pixel: the top row then maps just below the top of the design, not onto its edge.
    return view_.toDesign(0, (static_cast<float>(x) + 0.5f) * density,
                          (static_cast<float>(y) + 0.5f) * density);
}

void SdlInput::handleFinger(const SDL_Event& event) {
    const SDL_TouchFingerEvent& finger = event.tfinger;
    const Size frame = view_.getFrameSize();
    // SDL gives a finger as a fraction of the size it believes the window has; where that is not the real
    // one (a full screen nobody gave), the fraction is of SDL's size.
    int believedWidth = 0;
    int believedHeight = 0;
    SDL_GetWindowSize(window_, &believedWidth, &believedHeight);
    // If SDL believes in a width of 1920 and the window really has 1280, the scale is 1.5: a
    // finger at 0.5 on a 1280 pixel frame lands at 0.5 * 1280 * 1.5 = 960, half of SDL's width.
    // Where both sizes agree the scale is 1.
    const float scaleX = extent_.width > 0 && believedWidth > 0
                             ? static_cast<float>(believedWidth) / static_cast<float>(extent_.width)
                             : 1.0f;
    const float scaleY = extent_.height > 0 && believedHeight > 0
                             ? static_cast<float>(believedHeight) / static_cast<float>(extent_.height)
                             : 1.0f;
    const auto position = [&](int id) {
        return view_.toDesign(id, finger.x * frame.width * scaleX, finger.y * frame.height * scaleY);
    };
    const auto known = fingers_.find(finger.fingerId);
    if (event.type == SDL_FINGERDOWN) {
        // A second down for a finger already held is ignored, so it keeps its id and the game
        // hears one Began.
        if (known != fingers_.end()) {
            return;
        }
        // Takes the lowest id not in use, starting at 1 because 0 is the mouse's: with 1 and 3
        // held, the new finger is 2.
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
        // The id is free again from here. A new finger may reuse it at once, since its Began
        // differs in phase and makes queueTouch() send this Ended first.
        fingers_.erase(known);
        queueTouch(TouchPhase::Ended, touch);
    }
}

void SdlInput::handleKey(const SDL_Event& event) {
    // Tested ahead of the text box, so F3 works while typing too; the repeat test keeps a held key
    // from flickering the overlay.
    if (event.key.keysym.sym == SDLK_F3 && event.key.repeat == 0) {
        overlay_ = !overlay_;
        return;
    }
    TextBox* const box = TextBox::focused();
    if (!box) {
        const char* name = nullptr;
        switch (event.key.keysym.sym) {
            case SDLK_ESCAPE:
                name = "escape";
                break;
            case SDLK_RETURN:
            case SDLK_KP_ENTER:
                name = "enter";
                break;
            case SDLK_SPACE:
                name = "space";
                break;
            case SDLK_n:
                name = "n";
                break;
            case SDLK_d:
                name = "d";
                break;
            case SDLK_UP:
                name = "up";
                break;
            case SDLK_DOWN:
                name = "down";
                break;
            case SDLK_LEFT:
                name = "left";
                break;
            case SDLK_RIGHT:
                name = "right";
                break;
            default:
                break;
        }
        // A held key repeats; a finger taps once. A held arrow walks the cursor on.
        const bool arrow = event.key.keysym.sym == SDLK_UP || event.key.keysym.sym == SDLK_DOWN ||
                           event.key.keysym.sym == SDLK_LEFT || event.key.keysym.sym == SDLK_RIGHT;
        if (name && (event.key.repeat == 0 || arrow) && keyListener_) {
            keyListener_(name);
        }
        return;
    }
    // Characters come separately as SDL_TEXTINPUT, so only the editing keys matter here. Repeats
    // are let through, and a held Backspace goes on deleting.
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

void SdlInput::handleController(const SDL_Event& event) {
    if (event.type == SDL_CONTROLLERDEVICEADDED) {
        // `which` is a device index here; the other events name the instance.
        SDL_GameController* const controller = SDL_GameControllerOpen(event.cdevice.which);
        // A controller that fails to open is not recorded, so its later removal finds no entry and
        // does nothing.
        if (controller == nullptr) {
            return;
        }
        const SDL_JoystickID id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(controller));
        if (!controllers_.emplace(id, controller).second) {
            // Already open: SDL counts opens, so the extra one is given back.
            SDL_GameControllerClose(controller);
        }
        return;
    }
    if (event.type == SDL_CONTROLLERDEVICEREMOVED) {
        const auto known = controllers_.find(event.cdevice.which);
        if (known != controllers_.end()) {
            // Closed and erased together, or the destructor would close the same controller again.
            SDL_GameControllerClose(known->second);
            controllers_.erase(known);
        }
        return;
    }
    // Only button presses get this far: handle() passes on three controller event types, and the
    // other two have returned above.
    const char* name = nullptr;
    switch (event.cbutton.button) {
        case SDL_CONTROLLER_BUTTON_DPAD_UP:
            name = "up";
            break;
        case SDL_CONTROLLER_BUTTON_DPAD_DOWN:
            name = "down";
            break;
        case SDL_CONTROLLER_BUTTON_DPAD_LEFT:
            name = "left";
            break;
        case SDL_CONTROLLER_BUTTON_DPAD_RIGHT:
            name = "right";
            break;
        case SDL_CONTROLLER_BUTTON_A:
            name = "enter";
            break;
        case SDL_CONTROLLER_BUTTON_B:
            name = "escape";
            break;
        case SDL_CONTROLLER_BUTTON_START:
            name = "start";
            break;
        default:
            break;
    }
    // A text box being edited takes the keyboard; the pad has nothing to type, so it waits too.
    if (name != nullptr && TextBox::focused() == nullptr && keyListener_) {
        keyListener_(name);
    }
}

void SdlInput::queueTouch(TouchPhase phase, const Touch& touch) {
    const bool sameFinger =
        std::any_of(pending_.begin(), pending_.end(), [&](const Touch& t) { return t.id == touch.id; });
    // A set has one phase and holds a finger once. Moves of fingers 1, 2, 1 therefore go out as
    // {1, 2}, and the second move of 1 starts the next set.
    if (!pending_.empty() && (phase != pendingPhase_ || sameFinger)) {
        flushTouches();
    }
    pendingPhase_ = phase;
    pending_.push_back(touch);
}

void SdlInput::flushTouches() {
    if (pending_.empty()) {
        return;
    }
    // The queue is emptied before the dispatch, so a call that led back here could not send the
    // same set twice. The clear() is needed because a moved-from vector's contents are
    // unspecified.
    const std::vector<Touch> touches = std::move(pending_);
    pending_.clear();
    Director::getInstance()->dispatchTouches(pendingPhase_, touches);
}

void SdlInput::cancelTouches() {
    // Queued touches go first: a waiting Began must reach the game before its cancel, and a finger
    // whose Ended is waiting has already left fingers_, so it is not cancelled as well.
    flushTouches();
    std::vector<Touch> held;
    if (mouseDown_) {
        held.push_back(mouse_);
        mouseDown_ = false;
    }
    for (const auto& entry : fingers_) {
        held.push_back(entry.second);
    }
    // Forgotten before the dispatch; a later move or lift of these fingers is then unknown to
    // handleFinger() and dropped until they go down again.
    fingers_.clear();
    if (!held.empty()) {
        Director::getInstance()->dispatchTouches(TouchPhase::Cancelled, held);
    }
}

}  // namespace engine
