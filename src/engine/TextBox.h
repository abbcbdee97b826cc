// The text-entry box: a node that, while it has focus, turns the platform's text input into notifications
// for its delegate. Backends route typed text to the focused box; tests drive it directly.
#pragma once

#include <string>

#include "engine/Node.h"

namespace engine {

class TextBox;

class TextBoxDelegate {
public:
    virtual ~TextBoxDelegate() = default;
    virtual void editingDidBegin(TextBox* box) = 0;
    virtual void editingDidEnd(TextBox* box) = 0;
    virtual void textChanged(TextBox* box, const std::string& text) = 0;
    virtual void returnPressed(TextBox* box) = 0;
};

class TextBox : public Node {
public:
    // A box of the given size in design units. Its background is invisible: it draws nothing.
    static TextBox* create(float width, float height);
    ~TextBox() override;

    void setDelegate(TextBoxDelegate* delegate) { delegate_ = delegate; }
    void setPosition(float x, float y);
    float getX() const { return x_; }
    float getY() const { return y_; }
    Size getContentSize() const { return size_; }
    const std::string& getText() const { return text_; }
    // Replaces the text without a notification: what the box starts an edit with.
    void setText(const std::string& text) { text_ = text; }

    // Editing, as the platform's text input reports it. Each tells the delegate, if there is one.
    void beginEditing();
    void insertText(const std::string& utf8);
    void deleteBackward();
    void pressReturn();
    void endEditing();

    // The box now editing, or nullptr: where a backend sends typed text.
    static TextBox* focused();

private:
    template <typename T>
    friend T* createNode();
    TextBox() = default;

    TextBoxDelegate* delegate_ = nullptr;
    std::string text_;
    Size size_;
    float x_ = 0.0f;
    float y_ = 0.0f;
};

}  // namespace engine
