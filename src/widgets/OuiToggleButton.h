// An on/off switch drawn by a catalogue sprite: the motion "yes" while on, "no" while off. A tap flips it at
// the lift. Used for the sound switch of the pause and options dialogs.
#pragma once

#include "widgets/OuiBase.h"

class FSprite;

// Final: the base destructor is not virtual, so nothing may derive from a widget and be deleted as one.
class OuiToggleButton final : public OuiBase {
public:
    // Keeps the catalogue's sprite itself, which it does not own: two switches made from one catalogue
    // sprite share their animation, which is fine as no two are ever on screen together. A null sprite
    // gives a switch that is never hit.
    OuiToggleButton(FSprite* sprite, bool select);
    ~OuiToggleButton() = default;

    void setX(int x) { x_ = x; }
    void setY(int y) { y_ = y; }
    int getX() const { return x_; }
    int getY() const { return y_; }
    void setVisible(bool visible) { visible_ = visible; }
    bool isVisible() const { return visible_; }
    bool isSelect() const { return select_; }

    // A touch-down tells the listener with the state still unchanged; listeners apply isSelect() each
    // time, so that first notice is harmless. All three ignore touches while the switch is hidden.
    bool touchDown(int x, int y);
    // Restarts the current state's motion over the switch; never claims the touch.
    bool touchMove(int x, int y);
    // Lifting over the switch flips it and tells the listener.
    bool touchUp(int x, int y);
    void updata();
    void draw();

    FSprite* getSprite() const { return sprite_; }

private:
    bool hit(int x, int y);
    void showState();

    int x_ = 0;
    int y_ = 0;
    FSprite* sprite_ = nullptr;
    bool visible_ = true;
    bool select_ = false;
};
