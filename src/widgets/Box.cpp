#include "widgets/Box.h"

#include <algorithm>

#include "graphics/GraphicsGL.h"
#include "scene/Scene.h"
#include "scene/ScreenFlow.h"
#include "sprite/FSprite.h"
#include "sprite/SpriteList.h"
#include "widgets/Led.h"

namespace {

constexpr Box::Color kBarColors[] = {
    {169, 76, 40},  {65, 147, 51},  {108, 153, 179}, {177, 162, 36},
    {134, 71, 173}, {207, 85, 189}, {225, 149, 53},  {45, 171, 162},
};
constexpr Box::Color kTrack{234, 229, 210};
constexpr int kTickAlpha = 40;
constexpr int kFadeStep = 10;

void placeSprite(FSprite* sprite, const float x, const float y) {
    sprite->setMotion("s1");
    sprite->setX(x);
    sprite->setY(y);
}

void setColor(const Box::Color c, const int alpha) {
    GraphicsGL::setColor(c.r, c.g, c.b, alpha);
}

}  // namespace

Box::Color Box::colorOf(const int index) {
    if (index < 1 || index > 8) {
        return {};
    }
    return kBarColors[index - 1];
}

Box* Box::of(LayerBase* const screen) {
    // A screen's child of the frame's type is always a frame.
    return screen == nullptr ? nullptr : static_cast<Box*>(screen->getChild(TYPE));
}

Box::Box() {
    x = static_cast<float>(Scene::SCREEN_W / 2);
    y = static_cast<float>(Scene::SCREEN_H / 2);
    // Nobody listens: the frame acts on the lift itself.
    widgets.addButton("pause", nullptr, static_cast<int>(x + 253), static_cast<int>(y - 414));
    panel = SpriteList::getPanelSprite("panel1");
    placeSprite(panel, x, y);
    background = SpriteList::getMenuSprite("bg");
    placeSprite(background, 0.0f, 0.0f);
    barRate = 0.0f;
    setBodyColor(1);
    // A fade to the same colour: nothing changes, but the bar runs the same path as after a real change.
    setTargetColor(1);
}

Box::~Box() = default;

void Box::init() {
    addChild(new Led);
}

void Box::setBodyColor(const int index) {
    bodyColor = colorOf(index);
    targetColor = bodyColor;
    targetAlpha = 255;
}

void Box::setTargetColor(const int index) {
    targetColor = colorOf(index);
    targetAlpha = 0;
}

void Box::draw() {
    background->draw();
    drawBar();
    panel->draw();
    widgets.draw();
}

void Box::drawBar() {
    const int bx = static_cast<int>(x - 153);
    const int by = static_cast<int>(y + 350);
    // Past the target the rate goes on above 1; the fill stops at the track's end, inside the frame.
    const int w = std::clamp(static_cast<int>(barRate * static_cast<float>(BAR_W)), 0, BAR_W);
    const auto tick = [bx, by](const float f) {
        GraphicsGL::fillRect(static_cast<int>(static_cast<float>(bx) + f * static_cast<float>(BAR_W)),
                             by + 10, 2, 30);
    };
    setColor(kTrack, 255);
    GraphicsGL::fillRect(bx, by, BAR_W, BAR_H);
    // The ticks in the body colour show only on the empty part of the track; the fill covers the rest.
    setColor(bodyColor, 255);
    float f = 0.1f;
    for (int i = 0; i < 9; ++i, f += 0.1f) {
        tick(f);
    }
    GraphicsGL::fillRect(bx, by, w, BAR_H);
    setColor(targetColor, targetAlpha);
    GraphicsGL::fillRect(bx, by, w, BAR_H);
    GraphicsGL::setColor(255, 255, 255, kTickAlpha);
    f = 0.0f;
    for (int i = 0; i < 10; ++i, f += 0.1f) {
        tick(f);
    }
    // One step of the fade per frame drawn; past 254 the target becomes the bar's own colour.
    if (targetAlpha > 254) {
        bodyColor = targetColor;
        targetAlpha = 255;
    } else {
        targetAlpha += kFadeStep;
    }
}

void Box::updata(int) {
    panel->nextFrame();
    widgets.updata();
}

void Box::touchDown(const float px, const float py) {
    widgets.touchDown(px, py);
}

void Box::touchMove(const float px, const float py) {
    widgets.touchMove(px, py);
}

void Box::touchUp(const float px, const float py) {
    if (!widgets.touchUp(px, py)) {
        return;
    }
    Led::onFirst();
    // One button for both dialogs: it closes whichever is open, else opens the one that suits the screen.
    ScreenFlow::get().pressFrameButton();
}
