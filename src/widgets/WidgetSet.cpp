/*
 * Owns a screen's buttons and switches and hands draw, update and touch calls on to them. Each
 * entry has exactly one of its two pointers set, and the loops test button to pick the type, since
 * the widgets' common base has no virtual draw or touch methods. The three touch calls share
 * offer, which is given the matching method of each type. Pointers returned by the add methods
 * stay the set's property and die with it.
 */
#include "widgets/WidgetSet.h"

#include "sprite/SpriteList.h"
#include "widgets/OuiButton.h"
#include "widgets/OuiToggleButton.h"

int WidgetSet::Entry::getX() const {
    return button != nullptr ? button->getX() : toggle->getX();
}

int WidgetSet::Entry::getY() const {
    return button != nullptr ? button->getY() : toggle->getY();
}

WidgetSet::~WidgetSet() {
    // Each through its own type: a widget's base destructor is not virtual.
    for (const Entry& entry : entries_) {
        // One of the two is null, and deleting null does nothing.
        delete entry.button;
        delete entry.toggle;
    }
}

OuiButton* WidgetSet::addButton(const std::string& name, OuiListener* const listener, const int x,
                                const int y) {
    auto* const button = new OuiButton(SpriteList::getButtonSprite(name));
    button->addListener(listener);
    button->setX(x);
    button->setY(y);
    entries_.push_back(Entry{name, button, nullptr});
    return button;
}

OuiToggleButton* WidgetSet::addToggle(const std::string& name, const bool select, OuiListener* const listener,
                                      const int x, const int y) {
    auto* const toggle = new OuiToggleButton(SpriteList::getButtonSprite(name), select);
    toggle->addListener(listener);
    toggle->setX(x);
    toggle->setY(y);
    entries_.push_back(Entry{name, nullptr, toggle});
    return toggle;
}

void WidgetSet::draw() {
    for (const Entry& entry : entries_) {
        if (entry.button != nullptr) {
            entry.button->draw();
        } else {
            entry.toggle->draw();
        }
    }
}

void WidgetSet::updata() {
    for (const Entry& entry : entries_) {
        if (entry.button != nullptr) {
            entry.button->updata();
        } else {
            entry.toggle->updata();
        }
    }
}

bool WidgetSet::touchDown(const float x, const float y) {
    return offer(x, y, &OuiButton::touchDown, &OuiToggleButton::touchDown);
}

bool WidgetSet::touchMove(const float x, const float y) {
    return offer(x, y, &OuiButton::touchMove, &OuiToggleButton::touchMove);
}

bool WidgetSet::touchUp(const float x, const float y) {
    return offer(x, y, &OuiButton::touchUp, &OuiToggleButton::touchUp);
}

bool WidgetSet::offer(const float x, const float y, bool (OuiButton::*onButton)(int, int),
                      bool (OuiToggleButton::*onToggle)(int, int)) {
    // Widgets take whole design units.
    const int px = static_cast<int>(x);
    const int py = static_cast<int>(y);
    bool taken = false;
    // Listeners run inside this loop, so they must not add widgets to this set or destroy it:
    // growing the vector can invalidate the iteration.
    for (const Entry& entry : entries_) {
        const bool took =
            entry.button != nullptr ? (entry.button->*onButton)(px, py) : (entry.toggle->*onToggle)(px, py);
        // The widget has been called before this test; with the call on the right of the ||
        // itself, the first taker would keep later widgets from hearing the touch.
        taken = taken || took;
    }
    return taken;
}

// The result points into the vector, so a later addButton or addToggle can leave it dangling.
const WidgetSet::Entry* WidgetSet::find(const std::string& name) const {
    for (const Entry& entry : entries_) {
        if (entry.name == name) {
            return &entry;
        }
    }
    return nullptr;
}
