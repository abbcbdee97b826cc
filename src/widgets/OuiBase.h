// Base of the sprite-drawn widgets (OuiButton, OuiToggleButton): the one listener a widget tells about its
// taps. Screens own their widgets through the widgets' own types.
#pragma once

class OuiListener;

class OuiBase {
public:
    OuiBase(const OuiBase&) = delete;
    OuiBase& operator=(const OuiBase&) = delete;

    // 0 for every widget of the game.
    virtual int getType();

    // Replaces any earlier listener; null leaves the widget talking to nobody.
    void addListener(OuiListener* listener);
    // Tells the listener, when there is one, with this widget as the source.
    void callListener();

protected:
    OuiBase() = default;
    // Not virtual: an owner deletes a widget through its own type. Being protected, a delete through an
    // OuiBase* does not compile, so no widget can lose its sprite that way.
    ~OuiBase() = default;

private:
    OuiListener* listener_ = nullptr;
};
