// A push button drawn by a sprite of its own: "up" idle, "press" while being pressed, "down" held, "release"
// while being let go. It fires when a finger is lifted over it. Built by the dialogs, the menu and the frame.
#pragma once

#include "widgets/OuiBase.h"

class FSprite;

// Final: the base destructor is not virtual, so nothing may derive from a widget and be deleted as one.
class OuiButton final : public OuiBase {
public:
    // Makes a sprite of its own over `sprite`'s definition, so that every button animates independently;
    // the catalogue's sprite itself is left alone. A null or empty sprite gives a button that is never hit.
    explicit OuiButton(FSprite* sprite);
    ~OuiButton();

    void setX(int x) { x_ = x; }
    void setY(int y) { y_ = y; }
    int getX() const { return x_; }
    int getY() const { return y_; }
    void setVisible(bool visible) { visible_ = visible; }
    bool isVisible() const { return visible_; }

    // True when the touch concerned the button. All three ignore touches while it is hidden.
    bool touchDown(int x, int y);
    // A finger that slides off a held button lets it go; sliding off during the press animation does not.
    bool touchMove(int x, int y);
    // Lifting over the button fires it, wherever the touch began.
    bool touchUp(int x, int y);
    // Once per frame from the owner's updata: advances the animation and moves on from ended ones.
    void updata();
    void draw();

    // The button's own sprite, not the catalogue's.
    FSprite* getSprite() const { return sprite_; }

private:
    bool hit(int x, int y);

    int x_ = 0;
    int y_ = 0;
    FSprite* sprite_ = nullptr;
    bool visible_ = true;
};
