/*
 * Holds the text of an entry box and reports each edit to its delegate, while one shared pointer
 * records which box has the focus. beginEditing() sets that pointer; endEditing() and the
 * destructor clear it, but only when it still names their own box.
 */
#include "engine/TextBox.h"

namespace engine {

namespace {

TextBox*& focusedBox() {
    static TextBox* box = nullptr;
    return box;
}

// Bytes of the last UTF-8 character of `text`, so that deleting never splits a character.
size_t lastCharacterLength(const std::string& text) {
    size_t length = 0;
    while (length < text.size()) {
        ++length;
        const auto byte = static_cast<unsigned char>(text[text.size() - length]);
        // Continuation bytes look like 10xxxxxx, so the walk back ends at the first byte that does
        // not: for 61 C3 A9 it passes A9, stops at C3 and returns 2.
        if ((byte & 0xC0) != 0x80) {
            break;
        }
    }
    return length;
}

}  // namespace

TextBox* TextBox::create(float width, float height) {
    TextBox* box = createNode<TextBox>();
    if (box) {
        box->size_ = Size{width, height};
    }
    return box;
}

TextBox::~TextBox() {
    if (focusedBox() == this) {
        focusedBox() = nullptr;
    }
}

void TextBox::setPosition(float x, float y) {
    x_ = x;
    y_ = y;
}

void TextBox::beginEditing() {
    focusedBox() = this;
    if (delegate_) {
        delegate_->editingDidBegin(this);
    }
}

void TextBox::insertText(const std::string& utf8) {
    text_ += utf8;
    if (delegate_) {
        delegate_->textChanged(this, text_);
    }
}

void TextBox::deleteBackward() {
    if (text_.empty()) {
        return;
    }
    text_.erase(text_.size() - lastCharacterLength(text_));
    if (delegate_) {
        delegate_->textChanged(this, text_);
    }
}

void TextBox::pressReturn() {
    if (delegate_) {
        delegate_->returnPressed(this);
    }
}

void TextBox::endEditing() {
    // Another box may have taken the focus already, and keeps it.
    if (focusedBox() == this) {
        focusedBox() = nullptr;
    }
    if (delegate_) {
        delegate_->editingDidEnd(this);
    }
}

TextBox* TextBox::focused() {
    return focusedBox();
}

}  // namespace engine
