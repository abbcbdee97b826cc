/*
 * Runs the main menu: pages of game buttons turned with two arrows, with the page number between
 * them and the gem count above. init() builds the buttons of all pages at once, and
 * currentButtons() picks those that are drawn and touched, so the other pages rest. Arrow presses
 * come back through callBack(), which changes only the page index; game buttons act on their
 * touches themselves.
 */
#include "ui/Menu.h"

#include <string>

#include "data/AdDB.h"
#include "data/GoldDB.h"
#include "data/Util.h"
#include "graphics/GraphicsGL.h"
#include "net/CmdDaily.h"
#include "net/CmdUser.h"
#include "scene/Scene.h"
#include "sprite/SpriteList.h"
#include "ui/GameButton.h"
#include "widgets/Box.h"
#include "widgets/Led.h"
#include "widgets/OuiButton.h"

namespace {

// Used for two strips, both named "num1": one from the menu's pictures, one from the game's. The
// second is shared with DailyResult.cpp, so the counts must agree.
constexpr unsigned kStripLength = 17;
constexpr int kArrowDx = 250;
constexpr int kArrowDy = -280;
constexpr int kPageSpacing = -6;
constexpr int kCoinDx = -240;
constexpr int kCoinDy = 345;
constexpr float kCoinAlpha = 0.7f;
// The gem count sits just below the coin box, padded with zeros to at least this many digits.
constexpr int kGemsDx = 5;
constexpr int kGemsDy = -20;
constexpr size_t kGemsDigits = 5;
constexpr int kTitleDy = 260;

// A button's offset from the centre, y upwards; the slots are filled from the upper left, row by
// row.
struct Slot {
    int dx;
    int dy;
};
// A page holds at most four buttons, two rows of two about the centre.
constexpr Slot kSlots[] = {{-150, 100}, {150, 100}, {-150, -100}, {150, -100}};

// Game ids by page; each game's sprite is "1000 + id" of the menu set.
const std::vector<std::vector<int>> kPages = {{1, 2, 3, 4}, {5, 6}};

// Does nothing when no lamp layer is up. The cast relies on Led::TYPE being the type of Led layers
// only.
void lightLamp() {
    if (auto* const lamp = static_cast<Led*>(Scene::getLayer(Led::TYPE))) {
        lamp->on();
    }
}

}  // namespace

// The menu owns its game buttons; each of them deletes its own sprite, not the shared one it was
// made from.
Menu::~Menu() {
    for (const auto& buttons : pages) {
        for (GameButton* const button : buttons) {
            delete button;
        }
    }
}

// To be run once: a second run would append the same pages again.
void Menu::init() {
    x = static_cast<float>(Scene::SCREEN_W / 2);
    y = static_cast<float>(Scene::SCREEN_H / 2);
    const int cx = static_cast<int>(x);
    const int cy = static_cast<int>(y);

    leftArrow = widgets.addButton("left", this, cx - kArrowDx, cy + kArrowDy);
    rightArrow = widgets.addButton("right", this, cx + kArrowDx, cy + kArrowDy);

    titleText = SpriteList::getMenuTexture("quarvel_text");
    coinText = SpriteList::getMenuTexture("coin_text");
    pageDigits = SpriteList::getMenuTexList("num1", kStripLength);
    coinDigits = SpriteList::getGameNumber("num1", kStripLength);

    for (const auto& ids : kPages) {
        std::vector<GameButton*> buttons;
        for (const int id : ids) {
            // Game 1 takes sprite "1001", game 6 "1006". The button makes its own FSprite from the
            // shared one's definition, so pressing it changes no other user's motion.
            buttons.push_back(new GameButton(id, SpriteList::getMenuSprite(std::to_string(1000 + id))));
        }
        pages.push_back(buttons);
    }
    page = 0;

    // Behind the menu: it carries the pause button and the lamp.
    addBackChild(new Box);

    CmdUser::getInstance()->sendLogin();
    // Behind the log-in: a day's game kept while there was no account yet goes once there is one.
    CmdDaily::getInstance()->sendPending();
    // The map banner shown here is taken down by close().
    AdDB::showBannerMap();
    AdDB::showInsertFirst();
}

void Menu::close() {
    AdDB::closeBanner(AdDB::Banner::Map);
}

// Gives an empty list when the index fits no page, as before init(), when there are no pages. The
// list is static because a reference to it is returned.
const std::vector<GameButton*>& Menu::currentButtons() const {
    static const std::vector<GameButton*> none;
    return page >= 0 && page < static_cast<int>(pages.size()) ? pages[page] : none;
}

void Menu::updata(int) {
    widgets.updata();
}

void Menu::draw() {
    // Null until init() has run; the touch methods use the same check.
    if (leftArrow == nullptr) {
        return;
    }
    widgets.draw();
    drawPage();
    drawButtonList();
    drawCoin();
    GraphicsGL::drawTexture(titleText, static_cast<int>(x), static_cast<int>(y) + kTitleDy,
                            GraphicsGL::CENTER);
}

// The index counts from 0 but the player's pages from 1: index 0 of two pages reads "1/2". The
// text shares the arrows' height.
void Menu::drawPage() {
    const std::string text =
        Util::parseString(page + 1) + "/" + Util::parseString(static_cast<int>(pages.size()));
    Util::drawNumber(pageDigits, text, 1.0f, 1.0f, static_cast<int>(x), static_cast<int>(y) + kArrowDy,
                     GraphicsGL::CENTER, kPageSpacing);
}

// Positions are set before each draw because a button uses its own x and y both for drawing and
// for hits. The index goes straight into kSlots, so a page must not hold more than its four
// entries. Game 5, first on the second page, gets the upper left slot at x - 150, y + 100.
void Menu::drawButtonList() {
    const std::vector<GameButton*>& buttons = currentButtons();
    for (size_t i = 0; i < buttons.size(); ++i) {
        buttons[i]->setX(x + static_cast<float>(kSlots[i].dx));
        buttons[i]->setY(y + static_cast<float>(kSlots[i].dy));
        buttons[i]->draw();
        buttons[i]->updata(0);
    }
}

void Menu::drawCoin() {
    std::string gems = Util::parseString(GoldDB::getGemRMS());
    // Pads on the left: 42 becomes "00042", while 123456 is longer than five digits and stays
    // whole.
    if (gems.size() < kGemsDigits) {
        gems.insert(0, kGemsDigits - gems.size(), '0');
    }
    const int boxX = static_cast<int>(x + kCoinDx);
    const int boxY = static_cast<int>(y + kCoinDy);
    gltfcb look;
    look.alpha = kCoinAlpha;
    GraphicsGL::drawTexture(coinText, boxX, boxY, look, GraphicsGL::BOTTOM_CENTER);
    // Placed from the box, not the centre, so the count follows when the box is moved: x - 235, y
    // + 325. It takes the box's alpha, so both are equally see-through.
    Util::drawNumber(coinDigits, gems, 1.0f, kCoinAlpha, boxX + kGemsDx, boxY + kGemsDy,
                     GraphicsGL::BOTTOM_CENTER, 0);
}

void Menu::touchDown(const float px, const float py) {
    if (leftArrow == nullptr) {
        return;
    }
    widgets.touchDown(px, py);
    for (GameButton* const button : currentButtons()) {
        button->touchDown(px, py);
    }
}

void Menu::touchUp(const float px, const float py) {
    if (leftArrow == nullptr) {
        return;
    }
    widgets.touchUp(px, py);
    // Looked up after the arrows: a page turned by this lift hands the rest of it to the new page.
    for (GameButton* const button : currentButtons()) {
        button->touchUp(px, py);
    }
}

void Menu::touchMove(const float px, const float py) {
    if (leftArrow == nullptr) {
        return;
    }
    widgets.touchMove(px, py);
    for (GameButton* const button : currentButtons()) {
        button->touchMove(px, py);
    }
}

// Pages stop at the ends and do not wrap: with two pages, the right arrow on index 1 stays at 1.
// The lamp lights even then, as the arrow was still pressed.
void Menu::callBack(OuiBase* const source) {
    const int last = static_cast<int>(pages.size()) - 1;
    if (source == leftArrow) {
        page = page > 0 ? page - 1 : 0;
    } else if (source == rightArrow) {
        page = page < last ? page + 1 : last;
    } else {
        return;
    }
    lightLamp();
}
