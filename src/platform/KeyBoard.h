// The text-entry layer: a hidden engine layer that owns the engine's text box and relays its notifications
// to an observer, but only while it is visible. The host layer creates it at start and draws it each frame;
// the name entry of the daily board shows it while the player types (on a phone, the system's keyboard).
#pragma once

#include <string>

#include "engine/Node.h"
#include "engine/TextBox.h"
#include "platform/KeyBoardObserver.h"

class KeyBoard : public engine::TouchLayer, public engine::TextBoxDelegate {
public:
    static constexpr float BOX_SIZE = 100.0f;

    // Initialised and handed to the autorelease pool; null when the engine layer cannot be initialised.
    static KeyBoard* create();

    bool init() override;

    // Draws nothing; the host layer calls it, and the engine never walks this layer's children itself.
    void draw() override;
    void visit() override {}

    void editingDidBegin(engine::TextBox* box) override;
    void editingDidEnd(engine::TextBox* box) override;
    void textChanged(engine::TextBox* box, const std::string& text) override;
    void returnPressed(engine::TextBox* box) override;

    void setObserver(KeyBoardObserver* newObserver) { observer = newObserver; }
    // Shows the layer with `text` in the box and begins an edit whose notifications go to `newObserver`.
    void open(KeyBoardObserver* newObserver, const std::string& text);
    // Ends the edit (the observer hears of it) and hides the layer again, with no observer.
    void close();

    std::string lastText;
    engine::TextBox* editBox = nullptr;    // an engine child of this layer
    KeyBoardObserver* observer = nullptr;  // not owned

private:
    template <typename T>
    friend T* engine::createNode();
    KeyBoard() = default;
};
