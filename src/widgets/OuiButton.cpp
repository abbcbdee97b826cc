#include "widgets/OuiButton.h"

#include <string>

#include "platform/MusicControl.h"
#include "sprite/BoxCollide.h"
#include "sprite/FSprite.h"

namespace {

const char* const kUp = "up";
const char* const kDown = "down";
const char* const kPress = "press";
const char* const kRelease = "release";
const char* const kSound = "button.mp3";

}  // namespace

OuiButton::OuiButton(FSprite* sprite)
    : sprite_(new FSprite(sprite != nullptr ? sprite->getSpriteSoul() : nullptr)) {
    sprite_->setMotion(kUp);
}

OuiButton::~OuiButton() {
    delete sprite_;
}

bool OuiButton::touchDown(const int x, const int y) {
    if (!visible_ || !hit(x, y)) {
        return false;
    }
    sprite_->setMotion(kPress);
    return true;
}

bool OuiButton::touchMove(const int x, const int y) {
    if (!visible_ || sprite_->getMotion() != kDown || hit(x, y)) {
        return false;
    }
    sprite_->setMotion(kRelease);
    return true;
}

bool OuiButton::touchUp(const int x, const int y) {
    if (!visible_ || !hit(x, y)) {
        return false;
    }
    sprite_->setMotion(kRelease);
    MusicControl::playSound(kSound);
    // The owner hears of the tap now, before the release animation has shown a single frame.
    callListener();
    return true;
}

void OuiButton::updata() {
    if (!visible_) {
        return;
    }
    sprite_->nextFrame();
    const std::string motion = sprite_->getMotion();
    if (motion == kPress && sprite_->isOver()) {
        sprite_->setMotion(kDown);
    } else if (motion == kRelease && sprite_->isOver()) {
        sprite_->setMotion(kUp);
    }
}

void OuiButton::draw() {
    if (!visible_) {
        return;
    }
    sprite_->setX(static_cast<float>(x_));
    sprite_->setY(static_cast<float>(y_));
    sprite_->draw();
}

bool OuiButton::hit(const int x, const int y) {
    // Placed here as well as when drawn, so that a button is hit where it stands even before its first draw.
    sprite_->setX(static_cast<float>(x_));
    sprite_->setY(static_cast<float>(y_));
    BoxCollide probe(x, y);
    return sprite_->isCollision(&probe) != 0;
}
