/*
 * Runs the pause dialog, with buttons to resume or to leave and a sound switch. The widgets and
 * the banner come with the constructor, the Box with init, and close takes the banner down.
 * Touches pass through the widget set and come back as callBack, which acts on the button that
 * sent them.
 */
#include "ui/Pause.h"

#include "data/AdDB.h"
#include "data/UserDB.h"
#include "game/GameControl.h"
#include "graphics/GraphicsGL.h"
#include "platform/MusicControl.h"
#include "scene/AB.h"
#include "scene/Scene.h"
#include "scene/ScreenFlow.h"
#include "sprite/SpriteList.h"
#include "widgets/Box.h"
#include "widgets/OuiButton.h"
#include "widgets/OuiToggleButton.h"

namespace {

// One offset serves both sides: exit stands at cx - 250 and resume at cx + 250, both 300 below the
// centre.
constexpr int kButtonDx = 250;
constexpr int kButtonDy = -300;
constexpr int kSoundDy = 50;
constexpr int kTitleDy = 230;

}  // namespace

// The switch is given MusicControl's present state, so it opens showing whether sound is on.
Pause::Pause(int) {
    x = static_cast<float>(Scene::SCREEN_W / 2);
    y = static_cast<float>(Scene::SCREEN_H / 2);
    const int cx = static_cast<int>(x);
    const int cy = static_cast<int>(y);
    exitButton = widgets.addButton("exit2", this, cx - kButtonDx, cy + kButtonDy);
    resumeButton = widgets.addButton("resume", this, cx + kButtonDx, cy + kButtonDy);
    soundButton = widgets.addToggle("music", MusicControl::isSoundOpen(), this, cx, cy + kSoundDy);
    titleText = SpriteList::getPauseTexture("title");
    AdDB::showBannerPause();
}

Pause::~Pause() = default;

void Pause::init() {
    addBackChild(new Box);
}

void Pause::close() {
    AdDB::closeBanner(AdDB::Banner::Pause);
}

void Pause::draw() {
    widgets.draw();
    GraphicsGL::drawTexture(titleText, static_cast<int>(x), static_cast<int>(y) + kTitleDy,
                            GraphicsGL::BOTTOM_CENTER);
}

void Pause::updata(int) {
    widgets.updata();
}

void Pause::touchDown(const float px, const float py) {
    widgets.touchDown(px, py);
}

void Pause::touchUp(const float px, const float py) {
    widgets.touchUp(px, py);
}

void Pause::touchMove(const float px, const float py) {
    widgets.touchMove(px, py);
}

void Pause::callBack(OuiBase* const source) {
    if (source == exitButton) {
        GameControl::OnLed();
        // The round is abandoned as it stands: no game-over screen, no reward, no high score.
        ScreenFlow::get().toMenuLoading();
    } else if (source == resumeButton) {
        GameControl::OnLed();
        // What follows the removal uses no member of this dialog; keep it so when adding steps.
        Scene::removeLayer(this);
        Scene::addLayer(new AB(nullptr));
    } else if (source == soundButton) {
        GameControl::OnLed();
        // Set from the switch's state rather than flipped, because one tap notifies twice: two
        // flips would cancel out, while setting the same state again does no harm. The same value
        // is saved, so the stored setting matches the one in force.
        MusicControl::setSoundOpen(soundButton->isSelect());
        UserDB::saveSound(soundButton->isSelect());
    }
}
