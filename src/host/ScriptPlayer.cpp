/*
 * Hands one script event to whatever would receive it live: touches to the director, background
 * and foreground to the application, keys and pointer moves to the caller's KeyControl, typing to
 * the focused text box. It keeps no state between calls.
 */
#include "host/ScriptPlayer.h"

#include <utility>

#include "engine/Application.h"
#include "engine/Director.h"
#include "engine/TextBox.h"

namespace {

void type(const ScriptEvent& event) {
    engine::TextBox* box = engine::TextBox::focused();
    if (!box) {
        return;
    }
    if (event.kind == ScriptEvent::Kind::Text) {
        box->insertText(event.text);
    } else if (event.kind == ScriptEvent::Kind::Backspace) {
        box->deleteBackward();
    } else {
        // Only Return is left here, since playScriptEvent passes on just the three typing kinds.
        box->pressReturn();
    }
}

}  // namespace

void playScriptEvent(const ScriptEvent& event, KeyControl& keys) {
    engine::Application* application = engine::Application::getInstance();
    switch (event.kind) {
        case ScriptEvent::Kind::Touch:
            engine::Director::getInstance()->dispatchTouches(event.phase, event.touches);
            break;
        case ScriptEvent::Kind::Background:
            application->applicationDidEnterBackground();
            break;
        case ScriptEvent::Kind::Foreground:
            application->applicationWillEnterForeground();
            break;
        case ScriptEvent::Kind::Key: {
            // Escape is only a starting value: for an unknown name parseHostKey returns false and
            // nothing is pressed.
            HostKey key = HostKey::Escape;
            if (parseHostKey(event.text, key)) {
                keys.press(key);
            }
            break;
        }
        case ScriptEvent::Kind::Point:
            // A Point event must hold at least one touch; only the first one's position counts.
            keys.cursor().pointerMoved(std::make_pair(event.touches[0].x, event.touches[0].y));
            break;
        case ScriptEvent::Kind::Text:
        case ScriptEvent::Kind::Backspace:
        case ScriptEvent::Kind::Return:
            type(event);
            break;
        case ScriptEvent::Kind::Screenshot:
        case ScriptEvent::Kind::Quit:
            break;
    }
}
