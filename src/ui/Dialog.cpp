/*
 * A small layer over the screen's centre that shows the credit line, the account line if there is
 * one, and a close button. init() lays the plates and draw() writes the texts over them, both
 * measuring from x and y, so their offsets have to be changed together.
 */
#include "ui/Dialog.h"

#include "Settings.h"
#include "data/Sha256.h"
#include "data/UserDB.h"
#include "graphics/GraphicsGL.h"
#include "scene/AB.h"
#include "scene/Scene.h"
#include "sprite/SpriteList.h"
#include "ui/Plate.h"
#include "widgets/Box.h"
#include "widgets/OuiButton.h"

namespace {

// The close button's offset from the centre: right and down.
constexpr int kCloseDx = 250;
constexpr int kCloseDy = -300;
// The line stands on the centre; its plate is centred on the font's 24-unit line.
constexpr int kPlateDy = 12;

}  // namespace

Dialog::~Dialog() = default;

std::string Dialog::creditLine() {
    return std::string("developer by ") + settings::kStudioName + ".";
}

// Only the digest's start is shown, not the id itself: 8 characters of "account " and 16 digits
// make 24.
std::string Dialog::accountLine() {
    const std::string id = UserDB::getAccountID();
    return id.empty() ? std::string() : "account " + Sha256::hexDigest(id).substr(0, ACCOUNT_DIGITS);
}

void Dialog::init() {
    x = static_cast<float>(Scene::SCREEN_W / 2);
    y = static_cast<float>(Scene::SCREEN_H / 2);
    addBackChild(new Box);
    addBackChild(new Plate(SpriteList::getOptionTexture("credit_plate"), static_cast<int>(x),
                           static_cast<int>(y) + kPlateDy));
    // The second plate's centre is at y - 72 + 12 = y - 60, as far above its text's baseline as
    // the first plate's.
    if (!accountLine().empty()) {
        addBackChild(new Plate(SpriteList::getOptionTexture("credit_plate"), static_cast<int>(x),
                               static_cast<int>(y) + ACCOUNT_DY + kPlateDy));
    }
    closeButton =
        widgets.addButton("close", this, static_cast<int>(x) + kCloseDx, static_cast<int>(y) + kCloseDy);
}

void Dialog::draw() {
    // Null until init() has run, when x and y are not yet set to the centre either.
    if (closeButton == nullptr) {
        return;
    }
    Plate::setInk();
    GraphicsGL::drawString(creditLine(), static_cast<int>(x), static_cast<int>(y), GraphicsGL::BOTTOM_CENTER);
    const std::string account = accountLine();
    if (!account.empty()) {
        GraphicsGL::drawString(account, static_cast<int>(x), static_cast<int>(y) + ACCOUNT_DY,
                               GraphicsGL::BOTTOM_CENTER);
    }
    widgets.draw();
}

void Dialog::updata(int) {
    widgets.updata();
}

void Dialog::touchDown(const float px, const float py) {
    widgets.touchDown(px, py);
}

void Dialog::touchUp(const float px, const float py) {
    widgets.touchUp(px, py);
}

void Dialog::touchMove(const float px, const float py) {
    widgets.touchMove(px, py);
}

// No member is touched once the layer is removed; keep it that way when adding steps here.
void Dialog::callBack(OuiBase* const source) {
    if (source == closeButton) {
        Scene::removeLayer(this);
        Scene::addLayer(new AB(nullptr));
    }
}
