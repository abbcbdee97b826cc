/*
 * Keeps the frame's lamp in one of three motions: callers light or flash it, updata flashes it at
 * random, and draw plays the motion and returns it to "off". The sprite is fetched in init; until
 * then, on, onFlash and draw do nothing.
 */
#include "widgets/Led.h"

#include "data/SystemTime.h"
#include "data/Util.h"
#include "scene/Scene.h"
#include "sprite/FSprite.h"
#include "sprite/SpriteList.h"

namespace {

constexpr float kQuietSeconds = 10.0f;
// A draw above this out of 100 flashes, so the flash follows the quiet time within a few frames.
constexpr int kFlashAbove = 80;

Led* firstLamp() {
    return static_cast<Led*>(Scene::getLayer(Led::TYPE));
}

}  // namespace

void Led::onFirst() {
    if (Led* const lamp = firstLamp()) {
        lamp->on();
    }
}

void Led::onFlashFirst() {
    if (Led* const lamp = firstLamp()) {
        lamp->onFlash();
    }
}

void Led::init() {
    x = static_cast<float>(Scene::SCREEN_W / 2);
    y = static_cast<float>(Scene::SCREEN_H / 2);
    lamp = SpriteList::getMenuSprite("led");
    lamp->setMotion("off");
    lamp->setX(x + 270);
    lamp->setY(y + 436);
    lastFlash = SystemTime::stime();
}

void Led::on() {
    if (lamp != nullptr) {
        lamp->setMotion("on");
    }
}

void Led::onFlash() {
    if (lamp != nullptr) {
        lamp->setMotion("flash");
    }
}

void Led::draw() {
    if (lamp == nullptr) {
        return;
    }
    lamp->draw();
    // The motion advances here, not in updata, so it moves one step per frame drawn.
    lamp->nextFrame();
    if (lamp->isOver()) {
        lamp->setMotion("off");
    }
}

void Led::updata(int) {
    if (SystemTime::stime() - lastFlash < kQuietSeconds) {
        return;
    }
    if (Util::getRandom(100) > kFlashAbove) {
        onFlash();
        // Only a random flash restarts the wait; taps and requested flashes leave it running.
        lastFlash = SystemTime::stime();
    }
}
