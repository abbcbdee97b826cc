/*
 * Shows the board of one day: the player's own line on top, then the server's table or, while
 * there is none, a few lines saying why. init() fetches the pictures, builds the two buttons and
 * sends at most one request. Nothing hands the answer to this screen: draw() builds its texts anew
 * each frame from CmdDaily's standings, DailyDB and UserDB, so a changed state shows on the next
 * frame. Touches go to the widget set, and callBack() turns a button into a change of screen.
 */
#include "ui/DailyResult.h"

#include "data/DailyDB.h"
#include "data/UserDB.h"
#include "data/Util.h"
#include "game/GameControl.h"
#include "graphics/GraphicsGL.h"
#include "net/CmdDaily.h"
#include "rules/DailyBoard.h"
#include "scene/Scene.h"
#include "scene/ScreenFlow.h"
#include "sprite/SpriteList.h"
#include "ui/Plate.h"
#include "widgets/Box.h"
#include "widgets/OuiButton.h"

namespace {

// SpritePool keeps the length of a strip's first request, so this must agree with the count
// Menu.cpp passes for the same "num1" game strip.
constexpr unsigned kStripLength = 17;
// Offsets are from the screen's centre with y growing upwards: the buttons stand 300 below it, 180
// to either side.
constexpr int kButtonDx = 180;
constexpr int kButtonDy = -300;
constexpr int kTitleDy = 232;
constexpr int kCardDy = -15;
constexpr int kHeaderDy = 170;
constexpr int kGameLineDy = 100;
// The name starts past the rank's plaque; the header lines keep to the rows' edges.
constexpr int kNameDx = -182;
constexpr int kEdgeDx = 236;
constexpr int kWaitingDy = 20;
constexpr int kLineH = 24;

std::string withSeparators(const int value) {
    return Util::formatNum(Util::parseString(value));
}

}  // namespace

// The centre is fixed here, since init() places the buttons and the card from x and y.
DailyResult::DailyResult(const int day, const int score, const bool counted)
    : day(day), gameScore(score), counted(counted) {
    x = static_cast<float>(Scene::SCREEN_W / 2);
    y = static_cast<float>(Scene::SCREEN_H / 2);
}

DailyResult::~DailyResult() = default;

void DailyResult::init() {
    const int cx = static_cast<int>(x);
    const int cy = static_cast<int>(y);
    playButton = widgets.addButton("daily", this, cx - kButtonDx, cy + kButtonDy);
    menuButton = widgets.addButton("exit", this, cx + kButtonDx, cy + kButtonDy);
    title = SpriteList::getMenuTexture("daily_title");
    rowBand = SpriteList::getMenuTexture("daily_row");
    playerBand = SpriteList::getMenuTexture("daily_row_me");
    rankPlaque = SpriteList::getMenuTexture("daily_rank");
    scorePlaque = SpriteList::getMenuTexture("daily_score");
    digits = SpriteList::getGameNumber("num1", kStripLength);
    addBackChild(new Box);
    addBackChild(new Plate(SpriteList::getMenuTexture("daily_card"), cx, cy + kCardDy));
    // Neither request is waited for: until getStandings(day) returns something, the line methods
    // fall back on what DailyDB keeps.
    CmdDaily* const command = CmdDaily::getInstance();
    // The answer to a submission is the day's standings, so one request does for both.
    if (!command->sendPending()) {
        command->sendStandings(day);
    }
}

// Rank and score stay "" when unknown, and drawLine() then leaves out their plaques. Before the
// server answers, a played day thus shows a score without a rank.
DailyResult::Line DailyResult::playerLine() const {
    Line line;
    line.isPlayer = true;
    const std::string name = UserDB::getUserName();
    line.name = UserDB::isPlayerName(name) ? name + " (you)" : "You";
    const CmdDaily::Standings* const standings = CmdDaily::getInstance()->getStandings(day);
    // Only ranks from 1 up are shown; a rank of 0 or less counts as none.
    if (standings != nullptr && standings->rank > 0) {
        line.rank = std::to_string(standings->rank);
    }
    // The server's replayed score once it has one, else the kept game's, which it will replay to the same.
    if (standings != nullptr && standings->score >= 0) {
        line.score = withSeparators(standings->score);
    } else if (DailyDB::isPlayed(day)) {
        line.score = withSeparators(DailyDB::getScore());
    }
    return line;
}

// Keeps the server's order and sorts nothing. Empty both before the answer and for a day without
// entries; waitingLines() tells the two apart.
std::vector<DailyResult::Line> DailyResult::tableLines() const {
    std::vector<Line> lines;
    const CmdDaily::Standings* const standings = CmdDaily::getInstance()->getStandings(day);
    if (standings == nullptr) {
        return lines;
    }
    for (const CmdDaily::Row& row : standings->rows) {
        Line line;
        line.rank = std::to_string(row.rank);
        line.name = row.name;
        line.score = withSeparators(row.score);
        line.isPlayer = row.isPlayer;
        lines.push_back(line);
    }
    return lines;
}

// The order of the cases matters: the first that fits wins, from a table on show (no lines at all)
// down to the plain wait for an answer. The state is looked at only together with isPlayed(day),
// because getState() takes no day.
std::vector<std::string> DailyResult::waitingLines() const {
    const CmdDaily::Standings* const standings = CmdDaily::getInstance()->getStandings(day);
    // A table on show says it all; the line under the player's row tells what is still on its way.
    if (standings != nullptr && !standings->rows.empty()) {
        return {};
    }
    const bool played = DailyDB::isPlayed(day);
    const DailyDB::State state = DailyDB::getState();
    // Must come before the next case, which it narrows: without a valid name the player has
    // something to do, not just to wait.
    if (played && state == DailyDB::WAITING && !UserDB::isPlayerName(UserDB::getUserName())) {
        return {"Your result is waiting to be sent.", "Choose a name in the options to send it."};
    }
    if (played && state == DailyDB::WAITING) {
        return {"Your result is waiting to be sent.", "It goes as soon as the server can be reached."};
    }
    // Told only while there are no standings; once they are there with no rows, the line about an
    // empty day stands instead.
    if (played && state == DailyDB::REFUSED && standings == nullptr) {
        return {"The server did not take this game."};
    }
    if (standings != nullptr) {
        return {"Nobody has entered this day yet."};
    }
    return {"Asking the server for the day's board..."};
}

// The notice of an unsent game comes first, but only with a table on show; otherwise
// waitingLines() already says it and this line is free for the game just played.
std::string DailyResult::gameLine() const {
    const CmdDaily::Standings* const standings = CmdDaily::getInstance()->getStandings(day);
    if (standings != nullptr && !standings->rows.empty() && DailyDB::isPlayed(day) &&
        DailyDB::getState() == DailyDB::WAITING) {
        return "Your result is waiting to be sent.";
    }
    // NO_GAME is -1 and has to be caught before the last return, which would print it as a score.
    // Someone only looking is invited to play, or sees nothing if the day is already played.
    if (gameScore == NO_GAME) {
        return DailyDB::isPlayed(day) ? std::string() : "Play the day's board: the first game counts.";
    }
    if (counted) {
        return "The day's first game: this one counts.";
    }
    return "This game " + withSeparators(gameScore) + ", for practice: the first counts.";
}

std::string DailyResult::headerLeft() const {
    return daily::dayName(day);
}

// Empty until the standings arrive. Only exactly one entry takes the singular: "0 players", "1
// player", "2 players".
std::string DailyResult::headerRight() const {
    const CmdDaily::Standings* const standings = CmdDaily::getInstance()->getStandings(day);
    if (standings == nullptr) {
        return std::string();
    }
    return std::to_string(standings->entries) + (standings->entries == 1 ? " player" : " players");
}

// Draws from back to front: the band, then each plaque, then the number on it. The ink is set
// after these pictures, just before the name.
void DailyResult::drawLine(const Line& line, const int rowY, TextureGL* const band) const {
    const int cx = static_cast<int>(x);
    GraphicsGL::drawTexture(band, cx, rowY, GraphicsGL::CENTER);
    // A number stands on its plaque; without the number the plaque is left out.
    if (!line.rank.empty()) {
        GraphicsGL::drawTexture(rankPlaque, cx + RANK_DX, rowY, GraphicsGL::CENTER);
        Util::drawNumber(digits, line.rank, 1.0f, 1.0f, cx + RANK_DX, rowY, GraphicsGL::CENTER, 0);
    }
    if (!line.score.empty()) {
        GraphicsGL::drawTexture(scorePlaque, cx + SCORE_DX, rowY, GraphicsGL::CENTER);
        Util::drawNumber(digits, line.score, 1.0f, 1.0f, cx + SCORE_DX, rowY, GraphicsGL::CENTER, 0);
    }
    Plate::setInk();
    GraphicsGL::drawString(line.name, cx + kNameDx, rowY, GraphicsGL::LEFT_CENTER);
}

void DailyResult::draw() {
    // The button pointer doubles as the sign that init() has run; before that the textures below
    // are still null.
    if (playButton == nullptr) {
        return;
    }
    const int cx = static_cast<int>(x);
    const int cy = static_cast<int>(y);
    GraphicsGL::drawTexture(title, cx, cy + kTitleDy, GraphicsGL::BOTTOM_CENTER);
    Plate::setInk();
    GraphicsGL::drawString(headerLeft(), cx - kEdgeDx, cy + kHeaderDy, GraphicsGL::LEFT_CENTER);
    GraphicsGL::drawString(headerRight(), cx + kEdgeDx, cy + kHeaderDy, GraphicsGL::RIGHT_CENTER);
    drawLine(playerLine(), cy + PLAYER_ROW_DY, playerBand);
    Plate::setInk();
    GraphicsGL::drawString(gameLine(), cx, cy + kGameLineDy, GraphicsGL::CENTER);
    // y falls by ROW_STEP a row: the first stands at cy + 72, the tenth at cy + 72 - 9 * 30 = cy -
    // 198, still above the buttons at cy - 300.
    int rowY = cy + FIRST_ROW_DY;
    for (const Line& line : tableLines()) {
        drawLine(line, rowY, line.isPlayer ? playerBand : rowBand);
        rowY -= ROW_STEP;
    }
    const std::vector<std::string> waiting = waitingLines();
    // Starts half the block's height up, so that the middle stays put: one line stands at cy + 32,
    // two at cy + 44 and cy + 20.
    int lineY = cy + kWaitingDy + static_cast<int>(waiting.size()) * kLineH / 2;
    Plate::setInk();
    for (const std::string& text : waiting) {
        GraphicsGL::drawString(text, cx, lineY, GraphicsGL::CENTER);
        lineY -= kLineH;
    }
    widgets.draw();
}

void DailyResult::updata(int) {
    widgets.updata();
}

// Needs no check as draw() does: only init() adds buttons to the set.
void DailyResult::touchDown(const float px, const float py) {
    widgets.touchDown(px, py);
}

void DailyResult::touchUp(const float px, const float py) {
    widgets.touchUp(px, py);
}

void DailyResult::touchMove(const float px, const float py) {
    widgets.touchMove(px, py);
}

// Buttons are told apart by pointer, and other sources are ignored. The change of screen is the
// last step of each branch, so no member is used after it.
void DailyResult::callBack(OuiBase* const source) {
    if (source == playButton) {
        GameControl::OnLed();
        ScreenFlow::get().toDailyLoading();
    } else if (source == menuButton) {
        GameControl::OnLed();
        ScreenFlow::get().toMenu();
    }
}
