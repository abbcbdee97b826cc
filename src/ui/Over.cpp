/*
 * Settles a finished game and shows its result. The constructor fetches the pictures and starts
 * the ads, then init reads the score, hands it to PopDB and adds the gems. After that draw only
 * formats and shows the figures, and the exit button goes to the menu through its loader. init has
 * to run before draw, or the score line reads 0.
 */
#include "ui/Over.h"

#include <string>

#include "data/AdDB.h"
#include "data/GoldDB.h"
#include "data/PopDB.h"
#include "data/Util.h"
#include "game/ScoreEvent.h"
#include "graphics/GraphicsGL.h"
#include "graphics/TextureGL.h"
#include "scene/Scene.h"
#include "scene/ScreenFlow.h"
#include "sprite/SpriteList.h"
#include "widgets/Box.h"
#include "widgets/OuiButton.h"

namespace {

constexpr unsigned kStripLength = 17;
constexpr int kExitDx = 180;
constexpr int kExitDy = -300;
constexpr int kScoreLabelDy = 150;
constexpr int kScoreDy = 50;
constexpr int kScoreSpacing = -6;
constexpr int kHighScoreDy = -50;
constexpr int kRewardDy = -150;
constexpr int kLabelDx = -150;
// Between a line's label and its number.
constexpr int kLabelGap = 30;

std::string withSeparators(const int value) {
    return Util::formatNum(Util::parseString(value));
}

}  // namespace

// The score is not read yet; that waits for init. Of the two ads started here, close ends only the
// banner.
Over::Over(const int level) : level(level) {
    x = static_cast<float>(Scene::SCREEN_W / 2);
    y = static_cast<float>(Scene::SCREEN_H / 2);
    scoreLabel = SpriteList::getOverTexture("score_text");
    highScoreLabel = SpriteList::getOverTexture("high_score_text");
    rewardLabel = SpriteList::getOverTexture("reword_coin_text");
    scoreFrame = SpriteList::getOverTexture("score_frame");
    overNumber = SpriteList::getOverTexList("num1", kStripLength);
    loadNumber = SpriteList::getLoadTexList("num1", kStripLength);
    exitButton =
        widgets.addButton("exit", this, static_cast<int>(x) + kExitDx, static_cast<int>(y) + kExitDy);
    AdDB::showBannerOver();
    AdDB::showInsertOver();
}

Over::~Over() = default;

// Without a current ScoreEvent the game settles with a score of 0, and the gems are still added. A
// game that ended at level 4 adds 5. Each call adds them again, so init must run once per screen.
void Over::init() {
    const ScoreEvent* const event = ScoreEvent::current();
    score = event != nullptr ? event->getScore() : 0;
    PopDB::setHighScore(score);
    GoldDB::addGemRMS(level + 1);
    addBackChild(new Box);
}

void Over::close() {
    AdDB::closeBanner(AdDB::Banner::Over);
}

std::string Over::scoreText() const {
    return withSeparators(score);
}

// Read as it is drawn: by then it includes this game's score.
std::string Over::highScoreText() {
    return withSeparators(PopDB::getHighScore());
}

// Repeats the sum that init passes to GoldDB; change both together, or the screen shows a
// different reward from the one paid.
std::string Over::rewardText() const {
    return withSeparators(level + 1);
}

void Over::draw() {
    const int cx = static_cast<int>(x);
    const int cy = static_cast<int>(y);
    widgets.draw();
    GraphicsGL::drawTexture(scoreLabel, cx, cy + kScoreLabelDy, GraphicsGL::BOTTOM_CENTER);
    // The score has its own digit set, drawn with a spacing of -6; the two framed lines use
    // overNumber with a spacing of 0.
    Util::drawNumber(loadNumber, scoreText(), 1.0f, 1.0f, cx, cy + kScoreDy, GraphicsGL::BOTTOM_CENTER,
                     kScoreSpacing);
    drawLine(highScoreLabel, highScoreText(), kHighScoreDy);
    drawLine(rewardLabel, rewardText(), kRewardDy);
}

// The frame goes first so that the label and number lie on top of it. The number starts behind the
// label whatever its width: a label 100 wide puts it at cx - 150 + 100 + 30 = cx - 20. A null
// label counts as 0 wide, which gives cx - 120.
void Over::drawLine(TextureGL* const label, const std::string& text, const int dy) {
    const int cx = static_cast<int>(x);
    const int ly = static_cast<int>(y) + dy;
    GraphicsGL::drawTexture(scoreFrame, cx, ly, GraphicsGL::CENTER);
    GraphicsGL::drawTexture(label, cx + kLabelDx, ly, GraphicsGL::LEFT_CENTER);
    const int labelWidth = label != nullptr ? label->getWidth() : 0;
    Util::drawNumber(overNumber, text, 1.0f, 1.0f, cx + kLabelDx + labelWidth + kLabelGap, ly,
                     GraphicsGL::LEFT_CENTER, 0);
}

void Over::updata(int) {
    widgets.updata();
}

void Over::touchDown(const float px, const float py) {
    widgets.touchDown(px, py);
}

void Over::touchUp(const float px, const float py) {
    widgets.touchUp(px, py);
}

void Over::touchMove(const float px, const float py) {
    widgets.touchMove(px, py);
}

void Over::callBack(OuiBase* const source) {
    if (source == exitButton) {
        // Nothing is left to save here, since init has already recorded the score and the gems.
        ScreenFlow::get().toMenuLoading();
    }
}
