/*
 * Draws the texts around the board and plays the end-of-level bonus line and banners. init() has
 * to fetch the sprites and textures first; until then both draw methods return at once. The start
 * methods arm an animation, each draw moves it on by one frame, and the isEnd methods report when
 * it has run out. Target and score are read from the level's events at every draw, so no copy here
 * can go stale.
 */
#include "game/Gui.h"

#include <cstdio>

#include "data/Util.h"
#include "game/EventControl.h"
#include "game/ScoreEvent.h"
#include "game/WinEventPop.h"
#include "graphics/GraphicsGL.h"
#include "graphics/TextureGL.h"
#include "sprite/FSprite.h"
#include "sprite/SpriteList.h"

Gui* Gui::instance = nullptr;

namespace {

constexpr int kScoreDigits = 6;
constexpr int kLevelDigits = 2;
constexpr int kBonusSpacing = -10;
constexpr int kBonusGap = 15;
constexpr int kBonusNumberDrop = 12;
// One value per frame: 10 in, 100 held, 10 out.
constexpr int kBonusHold = 100;
constexpr float kBonusStep = 0.1f;

void drawSprite(FSprite* sprite, const int x, const int y) {
    sprite->setX(static_cast<float>(x));
    sprite->setY(static_cast<float>(y));
    sprite->draw();
}

// A missing texture takes no width, so the bonus line can still be laid out without its label.
int widthOf(const TextureGL* texture) {
    return texture != nullptr ? texture->getWidth() : 0;
}

}  // namespace

Gui* Gui::getInstance() {
    if (instance == nullptr) {
        instance = new Gui;
    }
    return instance;
}

// Sprites and textures are not deleted with the instance. A pointer kept from getInstance()
// dangles afterwards; the next call builds a new object that needs init() again.
void Gui::reset() {
    delete instance;
    instance = nullptr;
}

// With width 6, 42 gives "000042" and 1234567 stays as it is; a minus sign uses up one place, so
// -5 gives "-00005". A width beyond the buffer is cut to 31 characters.
std::string Gui::padded(const int value, const int width) {
    char text[32] = {};
    std::snprintf(text, sizeof text, "%0*d", width, value);
    return text;
}

void Gui::init(const int levelNumber) {
    level = levelNumber;
    frameLine = SpriteList::getGameSprite("frame_line");
    frameLine->setMotion("s1");
    // The banners have no motion of this name: they show nothing and count as played until started.
    youWin = SpriteList::getGameSprite("you_win");
    youWin->setMotion("null");
    youLose = SpriteList::getGameSprite("you_lose");
    youLose->setMotion("null");
    targetText = SpriteList::getGameTexture("target_text");
    scoreText = SpriteList::getGameTexture("score_text");
    levelText = SpriteList::getGameTexture("level_text");
    bonusText = SpriteList::getGameTexture("laset_bonus_text");
    gameDigits = SpriteList::getGameNumber("num1", 10);
    loadDigits = SpriteList::getLoadTexList("num1", 10);
    bonusShown = false;
    // An empty curve at frame 0 makes isEndBonus() true, so the bonus counts as finished until
    // startBonus() fills it.
    bonusAlpha.clear();
    bonusFrame = 0;
    bonusCount = 0;
}

void Gui::drawUI(const int x, const int y) {
    // init() sets this pointer together with the banners, so one test covers them all.
    if (frameLine == nullptr) {
        return;
    }
    // The cast relies on type numbers being unique among the events. A round without a target
    // leaves this text out.
    if (auto* const win = static_cast<WinEventPop*>(EventControl::getEvent(WinEventPop::TYPE))) {
        GraphicsGL::drawTexture(targetText, x + 240, y + 345, GraphicsGL::BOTTOM_CENTER);
        Util::drawNumber(gameDigits, padded(win->getTarget(), kScoreDigits), 1.0f, 1.0f, x + 240, y + 325,
                         GraphicsGL::BOTTOM_CENTER, 0);
    }
    GraphicsGL::drawTexture(levelText, x - 5, y + 300, GraphicsGL::BOTTOM_RIGHT);
    Util::drawNumber(gameDigits, padded(level, kLevelDigits), 1.0f, 1.0f, x + 5, y + 298,
                     GraphicsGL::BOTTOM_LEFT, 0);
    if (const ScoreEvent* const score = ScoreEvent::current()) {
        GraphicsGL::drawTexture(scoreText, x - 240, y + 345, GraphicsGL::BOTTOM_CENTER);
        Util::drawNumber(gameDigits, padded(score->getScore(), kScoreDigits), 1.0f, 1.0f, x - 240, y + 325,
                         GraphicsGL::BOTTOM_CENTER, 0);
    }
    // Each banner is drawn before it advances, so its first frame is shown too; once over, it
    // disappears.
    for (FSprite* const banner : {youWin, youLose}) {
        if (!banner->isOver()) {
            drawSprite(banner, x, y);
            banner->nextFrame();
        }
    }
}

void Gui::drawBUI(const int x, const int y) {
    if (frameLine == nullptr) {
        return;
    }
    if (bonusShown) {
        drawBonusLine(x, y);
    }
    drawSprite(frameLine, x, y - 20);
}

void Gui::startWin() {
    if (youWin != nullptr) {
        youWin->setMotion("s1");
    }
}

void Gui::startOver() {
    if (youLose != nullptr) {
        youLose->setMotion("s1");
    }
}

// A banner that was not loaded counts as played, so a round waiting for it does not hang.
bool Gui::isEndWin() {
    return youWin == nullptr || youWin->isOver();
}

bool Gui::isEndOver() {
    return youLose == nullptr || youLose->isOver();
}

void Gui::startBonus(const int blocksLeft) {
    bonusShown = true;
    bonusAlpha.clear();
    // Counted in single precision on purpose: ten steps of 0.1f overshoot 1.0, which ends each ramp after
    // exactly ten values.
    for (float v = 0.0f; v < 1.0f; v += kBonusStep) {
        bonusAlpha.push_back(v);
    }
    bonusAlpha.insert(bonusAlpha.end(), kBonusHold, 1.0f);
    // This ramp begins at 1.0, so the line is fully opaque for 101 frames, and its last value is
    // about 0.1. The curve holds 120 values, and isEndBonus() turns true after the 120th draw.
    for (float v = 1.0f; v > 0.0f; v -= kBonusStep) {
        bonusAlpha.push_back(v);
    }
    bonusFrame = 0;
    bonusCount = blocksLeft;
}

// Centres number, label and number on x as one group. With widths 40, 200 and 90 and two gaps of
// 15 the total is 360: the count starts at x - 180, the label at x - 125 and the points at x + 90,
// ending at x + 180.
Gui::BonusLine Gui::bonusLine(const int x, const int y) const {
    BonusLine line;
    line.blocks = std::to_string(bonusCount);
    line.bonus = std::to_string(ScoreEvent::getBonusScore(bonusCount));
    const int wn = Util::getNumberWidth(loadDigits, line.blocks, 1.0f, kBonusSpacing);
    const int wt = widthOf(bonusText);
    const int wb = Util::getNumberWidth(loadDigits, line.bonus, 1.0f, kBonusSpacing);
    const int left = x - (wt + wn + wb + 2 * kBonusGap) / 2;
    line.blocksX = left;
    line.labelX = left + wn + kBonusGap;
    line.bonusX = line.labelX + wt + kBonusGap;
    line.numberY = y - kBonusNumberDrop;
    line.labelY = y;
    // The frame counter runs on past the curve, so the index has to be checked here.
    line.alpha = bonusFrame < bonusAlpha.size() ? bonusAlpha[bonusFrame] : 0.0f;
    return line;
}

void Gui::drawBonusLine(const int x, const int y) {
    const BonusLine line = bonusLine(x, y);
    // Counts on after the curve: the line stays on, fully transparent, until the next level.
    ++bonusFrame;
    Util::drawNumber(loadDigits, line.blocks, 1.0f, line.alpha, line.blocksX, line.numberY,
                     GraphicsGL::BOTTOM_LEFT, kBonusSpacing);
    gltfcb label;
    label.alpha = line.alpha;
    GraphicsGL::drawTexture(bonusText, line.labelX, line.labelY, label, GraphicsGL::BOTTOM_LEFT);
    Util::drawNumber(loadDigits, line.bonus, 1.0f, line.alpha, line.bonusX, line.numberY,
                     GraphicsGL::BOTTOM_LEFT, kBonusSpacing);
}
