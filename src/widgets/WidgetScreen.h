// A screen that keeps its widgets in a WidgetSet and lets others read it: the host's view finds there the
// point where a key taps a button, as a finger would.
#pragma once

class WidgetSet;

class WidgetScreen {
public:
    virtual const WidgetSet& widgetSet() const = 0;

protected:
    WidgetScreen() = default;
    // Screens are deleted as layers, never through this interface.
    ~WidgetScreen() = default;
};
