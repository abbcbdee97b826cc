// The buttons and switches of one screen, forwarded to in one place: the screen adds them, and its draw,
// update and touches hand on to each of them in the order they were added. The set owns them. Each is known
// by the name of the catalogue's button sprite it was made from, which is how the host's view finds the
// point to tap.
#pragma once

#include <string>
#include <vector>

class OuiButton;
class OuiListener;
class OuiToggleButton;

class WidgetSet {
public:
    // One widget of the set: a push button or a switch, never both.
    struct Entry {
        std::string name;
        OuiButton* button = nullptr;
        OuiToggleButton* toggle = nullptr;

        int getX() const;
        int getY() const;
    };

    WidgetSet() = default;
    ~WidgetSet();
    WidgetSet(const WidgetSet&) = delete;
    WidgetSet& operator=(const WidgetSet&) = delete;

    // A push button on the button sprite `name`, at (x, y), telling `listener` (null: nobody).
    OuiButton* addButton(const std::string& name, OuiListener* listener, int x, int y);
    // A switch on the button sprite `name` in the state `select`, at (x, y), telling `listener`.
    OuiToggleButton* addToggle(const std::string& name, bool select, OuiListener* listener, int x, int y);

    bool empty() const { return entries_.empty(); }
    void draw();
    void updata();
    // Every widget is offered the touch, whatever an earlier one did with it; true when any took it.
    bool touchDown(float x, float y);
    bool touchMove(float x, float y);
    bool touchUp(float x, float y);

    // In the order they were added.
    const std::vector<Entry>& entries() const { return entries_; }
    // The first widget made from the sprite `name`, or null.
    const Entry* find(const std::string& name) const;

private:
    bool offer(float x, float y, bool (OuiButton::*onButton)(int, int),
               bool (OuiToggleButton::*onToggle)(int, int));

    std::vector<Entry> entries_;
};
