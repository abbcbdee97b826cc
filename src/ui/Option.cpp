/*
 * Runs the options dialog: a sound switch, a button to the name entry and a close button. The
 * constructor makes the widgets and shows the banner, init adds the Box behind them, and close
 * takes the banner down. Touches go to the widget set, whose buttons report to callBack, where the
 * source pointer tells them apart.
 */
#include "ui/Option.h"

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

constexpr int kCloseDx = 250;
constexpr int kCloseDy = -300;
constexpr int kSoundDy = 50;
constexpr int kTitleDy = 230;
constexpr int kNameDy = -110;

}  // namespace

// The switch starts from MusicControl's present state. The banner goes up here rather than in
// init, so an Option once built needs its close called.
Option::Option() {
    x = static_cast<float>(Scene::SCREEN_W / 2);
    y = static_cast<float>(Scene::SCREEN_H / 2);
    const int cx = static_cast<int>(x);
    const int cy = static_cast<int>(y);
    closeButton = widgets.addButton("close", this, cx + kCloseDx, cy + kCloseDy);
    soundButton = widgets.addToggle("music", MusicControl::isSoundOpen(), this, cx, cy + kSoundDy);
    nameButton = widgets.addButton("name", this, cx, cy + kNameDy);
    titleText = SpriteList::getOptionTexture("title");
    AdDB::showBannerOption();
}

Option::~Option() = default;

void Option::init() {
    addBackChild(new Box);
}

void Option::close() {
    AdDB::closeBanner(AdDB::Banner::Option);
}

void Option::draw() {
    widgets.draw();
    GraphicsGL::drawTexture(titleText, static_cast<int>(x), static_cast<int>(y) + kTitleDy,
                            GraphicsGL::BOTTOM_CENTER);
}

void Option::updata(int) {
    widgets.updata();
}

void Option::touchDown(const float px, const float py) {
    widgets.touchDown(px, py);
}

void Option::touchUp(const float px, const float py) {
    widgets.touchUp(px, py);
}

void Option::touchMove(const float px, const float py) {
    widgets.touchMove(px, py);
}

void Option::callBack(OuiBase* const source) {
    if (source == closeButton) {
        GameControl::OnLed();
        Scene::addLayer(new AB(nullptr));
        // Removal comes last, so no member is read after the layer has been given up.
        Scene::removeLayer(this);
    } else if (source == soundButton) {
        GameControl::OnLed();
        // Applied at every notification, the touch-down's too: the switch's state is the truth.
        MusicControl::setSoundOpen(soundButton->isSelect());
        UserDB::saveSound(soundButton->isSelect());
        // Counted before the test: the fifteenth notification fails 15 > 15 and the sixteenth
        // passes. The count belongs to this dialog and is not reset, so a new Option starts again
        // from 0.
        ++noticeCount;
        if (noticeCount > CREDITS_AFTER) {
            ScreenFlow::get().openCredits();
        }
    } else if (source == nameButton) {
        GameControl::OnLed();
        ScreenFlow::get().openNameEntry();
    }
}
