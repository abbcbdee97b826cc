/*
 * Runs an on/off switch over a borrowed sprite. Touches are tested against the sprite placed at
 * the switch's own position, a lift over it flips select_, and showState turns that into a motion.
 * The listener is called at both the touch-down and the lift, so a tap on a switch that is off
 * reports off first, then on.
 */
#include "widgets/OuiToggleButton.h"

#include "platform/MusicControl.h"
#include "sprite/BoxCollide.h"
#include "sprite/FSprite.h"

namespace {

const char* const kYes = "yes";
const char* const kNo = "no";
const char* const kSound = "button.mp3";

}  // namespace

OuiToggleButton::OuiToggleButton(FSprite* sprite, const bool select) : sprite_(sprite), select_(select) {
    showState();
}

bool OuiToggleButton::touchDown(const int x, const int y) {
    if (!visible_ || !hit(x, y)) {
        return false;
    }
    showState();
    callListener();
    return true;
}

bool OuiToggleButton::touchMove(const int x, const int y) {
    if (visible_ && hit(x, y)) {
        showState();
    }
    return false;
}

bool OuiToggleButton::touchUp(const int x, const int y) {
    if (!visible_ || !hit(x, y)) {
        return false;
    }
    // The flip has to come before the notice, because the listener gets no state with the call and
    // reads isSelect() itself.
    select_ = !select_;
    showState();
    callListener();
    MusicControl::playSound(kSound);
    return true;
}

void OuiToggleButton::updata() {
    if (visible_ && sprite_ != nullptr) {
        sprite_->nextFrame();
    }
}

void OuiToggleButton::draw() {
    if (!visible_ || sprite_ == nullptr) {
        return;
    }
    sprite_->setX(static_cast<float>(x_));
    sprite_->setY(static_cast<float>(y_));
    sprite_->draw();
}

bool OuiToggleButton::hit(const int x, const int y) {
    if (sprite_ == nullptr) {
        return false;
    }
    // The sprite is shared, so it may stand where another owner last drew it: place it here first.
    sprite_->setX(static_cast<float>(x_));
    sprite_->setY(static_cast<float>(y_));
    BoxCollide probe(x, y);
    return sprite_->isCollision(&probe) != 0;
}

void OuiToggleButton::showState() {
    if (sprite_ != nullptr) {
        sprite_->setMotion(select_ ? kYes : kNo);
    }
}
