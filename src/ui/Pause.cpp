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

constexpr int kButtonDx = 250;
constexpr int kButtonDy = -300;
constexpr int kSoundDy = 50;
constexpr int kTitleDy = 230;

}  // namespace

Pause::Pause(int) {
    x = static_cast<float>(Scene::SCREEN_W / 2);
    y = static_cast<float>(Scene::SCREEN_H / 2);
    const int cx = static_cast<int>(x);
    const int cy = static_cast<int>(y);
    exitButton = new OuiButton(SpriteList::getButtonSprite("exit2"));
    exitButton->addListener(this);
    exitButton->setX(cx - kButtonDx);
    exitButton->setY(cy + kButtonDy);
    resumeButton = new OuiButton(SpriteList::getButtonSprite("resume"));
    resumeButton->addListener(this);
    resumeButton->setX(cx + kButtonDx);
    resumeButton->setY(cy + kButtonDy);
    soundButton = new OuiToggleButton(SpriteList::getButtonSprite("music"), MusicControl::isSoundOpen());
    soundButton->addListener(this);
    soundButton->setX(cx);
    soundButton->setY(cy + kSoundDy);
    titleText = SpriteList::getPauseTexture("title");
    AdDB::showBannerPause();
}

Pause::~Pause() {
    delete resumeButton;
    delete exitButton;
    delete soundButton;
}

void Pause::init() {
    addBackChild(new Box);
}

void Pause::close() {
    AdDB::closeBanner(AdDB::Banner::Pause);
}

void Pause::draw() {
    exitButton->draw();
    resumeButton->draw();
    soundButton->draw();
    GraphicsGL::drawTexture(titleText, static_cast<int>(x), static_cast<int>(y) + kTitleDy,
                            GraphicsGL::BOTTOM_CENTER);
}

void Pause::updata(int) {
    exitButton->updata();
    resumeButton->updata();
    soundButton->updata();
}

void Pause::touchDown(const float px, const float py) {
    exitButton->touchDown(static_cast<int>(px), static_cast<int>(py));
    resumeButton->touchDown(static_cast<int>(px), static_cast<int>(py));
    soundButton->touchDown(static_cast<int>(px), static_cast<int>(py));
}

void Pause::touchUp(const float px, const float py) {
    exitButton->touchUp(static_cast<int>(px), static_cast<int>(py));
    resumeButton->touchUp(static_cast<int>(px), static_cast<int>(py));
    soundButton->touchUp(static_cast<int>(px), static_cast<int>(py));
}

void Pause::touchMove(const float px, const float py) {
    exitButton->touchMove(static_cast<int>(px), static_cast<int>(py));
    resumeButton->touchMove(static_cast<int>(px), static_cast<int>(py));
    soundButton->touchMove(static_cast<int>(px), static_cast<int>(py));
}

void Pause::callBack(OuiBase* const source) {
    if (source == exitButton) {
        GameControl::OnLed();
        // The round is abandoned as it stands: no game-over screen, no reward, no high score.
        ScreenFlow::get().toMenuLoading();
    } else if (source == resumeButton) {
        GameControl::OnLed();
        Scene::removeLayer(this);
        Scene::addLayer(new AB(nullptr));
    } else if (source == soundButton) {
        GameControl::OnLed();
        MusicControl::setSoundOpen(soundButton->isSelect());
        UserDB::saveSound(soundButton->isSelect());
    }
}
