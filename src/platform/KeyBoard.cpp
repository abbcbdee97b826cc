/*
 * Opens and closes an edit in the engine's text box and passes the box's notifications to one
 * observer. init builds the box and registers this layer as its delegate; open sets the observer
 * and starts the edit, the four delegate methods relay what happens, and close undoes it.
 * Visibility is the gate: while the layer is hidden, notifications are dropped.
 */
#include "platform/KeyBoard.h"

#include "engine/Log.h"

namespace {

constexpr const char* kTag = "keyboard";

}  // namespace

KeyBoard* KeyBoard::create() {
    return engine::createNode<KeyBoard>();
}

bool KeyBoard::init() {
    if (!engine::TouchLayer::init()) {
        return false;
    }
    // The engine's box draws no background of its own, so it stays invisible on every screen.
    editBox = engine::TextBox::create(BOX_SIZE, BOX_SIZE);
    if (editBox == nullptr) {
        return false;
    }
    editBox->setPosition(0.0f, 0.0f);
    addChild(editBox);
    editBox->setDelegate(this);
    setVisible(false);
    return true;
}

void KeyBoard::draw() {
    // Shown or hidden, there is nothing to draw: the box's background is invisible and the platform's own
    // text input shows what is typed.
}

void KeyBoard::editingDidBegin(engine::TextBox* const box) {
    if (!isVisible()) {
        return;
    }
    engine::Log::info(kTag, "start edit");
    if (observer) {
        // The observer takes a non-const reference, so it gets a copy; what it changes there does
        // not reach the box.
        std::string text = box->getText();
        observer->startEdit(text);
    }
}

void KeyBoard::editingDidEnd(engine::TextBox* const box) {
    if (!isVisible()) {
        return;
    }
    engine::Log::info(kTag, "end edit");
    if (observer) {
        std::string text = box->getText();
        observer->endEdit(text);
    }
}

void KeyBoard::textChanged(engine::TextBox* const box, const std::string& text) {
    if (!isVisible()) {
        return;
    }
    engine::Log::info(kTag, "textchanged");
    lastText = text;
    if (observer) {
        std::string boxText = box->getText();
        std::string change = text;
        observer->textChange(boxText, change);
    }
}

void KeyBoard::returnPressed(engine::TextBox* const box) {
    if (!isVisible()) {
        return;
    }
    engine::Log::info(kTag, "editboxreturn");
    if (observer) {
        std::string text = box->getText();
        observer->editReturn(text);
    }
}

void KeyBoard::open(KeyBoardObserver* const newObserver, const std::string& text) {
    // Observer and visibility are set before beginEditing, because editingDidBegin drops the
    // notification without them.
    observer = newObserver;
    lastText = text;
    setVisible(true);
    if (editBox != nullptr) {
        editBox->setText(text);
        editBox->beginEditing();
    }
}

void KeyBoard::close() {
    // The edit ends while the layer is still visible and the observer still set; in the other
    // order editingDidEnd would tell nobody.
    if (editBox != nullptr && engine::TextBox::focused() == editBox) {
        editBox->endEditing();
    }
    setVisible(false);
    observer = nullptr;
}
