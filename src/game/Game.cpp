/*
 * Drives one round as a state machine that updata() steps. During play, objects move first, events
 * follow, and checkBonus() then decides whether the round is spent. starBonus() pops the remaining
 * blocks and pays for them; once the bonus line has played, a daily round is stored and handed on,
 * while an ordinary one is judged against its target. Three time stamps pace these checks, and the
 * Gui instance tells when a line or banner has finished.
 */
#include "game/Game.h"

#include "data/AdDB.h"
#include "data/DailyDB.h"
#include "data/SystemTime.h"
#include "game/Board.h"
#include "game/DailyRound.h"
#include "game/EventControl.h"
#include "game/GameControl.h"
#include "game/GameObjBase.h"
#include "game/GravityTouch.h"
#include "game/Gui.h"
#include "game/ObjControl.h"
#include "game/OverEventPop.h"
#include "game/PopBubble.h"
#include "game/ScoreEvent.h"
#include "game/ScoreSensor.h"
#include "game/SensorControl.h"
#include "game/WinEventPop.h"
#include "platform/MusicControl.h"
#include "scene/Scene.h"
#include "scene/ScreenFlow.h"
#include "widgets/Box.h"

namespace {

// Each end-of-level question is asked at most this often.
constexpr float kCheckInterval = 2.0f;

// A block counts until it has left the object list, so one still popping holds back the verdict;
// fragments have a type of their own and do not.
bool anyBlockLeft() {
    for (GameObjBase* const obj : ObjControl::getGameList()) {
        if (obj->getType() == PopBubble::TYPE) {
            return true;
        }
    }
    return false;
}

// The shared gate of the win and loss tests: every 2 s, once the last block has finished popping, the
// target's verdict (or its negation for the loss test).
bool askTarget(float& lastCheck, const bool wantReached) {
    const float now = SystemTime::stime();
    if (now - lastCheck < kCheckInterval) {
        return false;
    }
    // Stamped before the scan, so a block still popping postpones the next try by another full 2
    // s.
    lastCheck = now;
    if (anyBlockLeft()) {
        return false;
    }
    EventBase* const win = EventControl::getEvent(WinEventPop::TYPE);
    // Without a registered target, neither the win nor the loss test holds.
    if (win == nullptr) {
        return false;
    }
    return win->acceptEvent() == wantReached;
}

}  // namespace

Game::Game(const int level) : Game(level, NO_DAY) {}

Game::Game(const int level, const int day) : level(level) {
    if (day != NO_DAY) {
        daily = std::make_unique<DailyRound>(day);
    }
}

// Defined here because the header merely forward-declares DailyRound, and unique_ptr needs the
// complete type to delete it.
Game::~Game() = default;

void Game::init() {
    x = static_cast<float>(Scene::SCREEN_W / 2);
    y = static_cast<float>(Scene::SCREEN_H / 2);
    AdDB::showBannerGame();
    Gui* const gui = Gui::getInstance();
    gui->init(level);
    gui->drawBUI(static_cast<int>(x), static_cast<int>(y));
    gui->drawUI(static_cast<int>(x), static_cast<int>(y));
    state = STATE_START;
    addBackChild(new Box);
    Board* const board = new Board;
    board->setDaily(daily.get());
    addChild(board);
    addChild(new GravityTouch);
    // Brings the frame's score bar up to the score carried into the level.
    SensorControl::activeSencor(new ScoreSensor(0, 0, 0));
}

void Game::close() {
    AdDB::closeBanner(AdDB::Banner::Game);
}

void Game::updata(int) {
    switch (state) {
        case STATE_START:
            // The board is first shown standing; its objects start moving in the next frame.
            state = STATE_PLAYING;
            break;
        case STATE_PLAYING:
            ObjControl::updataObjList(0);
            EventControl::updata();
            if (checkBonus()) {
                starBonus();
            }
            break;
        case STATE_BONUS:
            ObjControl::updataObjList(0);
            EventControl::updata();
            if (daily != nullptr) {
                if (Gui::getInstance()->isEndBonus() && checkDailyEnd()) {
                    finishDaily();
                }
            } else if (Gui::getInstance()->isEndBonus()) {
                // The two tests keep separate stamps: with a shared one, a failed win test would
                // have just restarted the 2 s, and the loss test in the same frame would be
                // refused.
                if (checkWin()) {
                    starWin();
                } else if (checkOver()) {
                    starOver();
                }
            }
            break;
        case STATE_OVER:
            // Until the loss banner has played, everything stays frozen where it was.
            if (Gui::getInstance()->isEndOver()) {
                ObjControl::updataObjList(0);
                EventControl::updata();
                ScreenFlow::get().toGameOver(level);
            }
            break;
        case STATE_WIN:
            ObjControl::updataObjList(0);
            EventControl::updata();
            if (Gui::getInstance()->isEndWin()) {
                const ScoreEvent* const score = ScoreEvent::current();
                const int reached = score != nullptr ? score->getScore() : 0;
                ScreenFlow::get().toLevel(level + 1, reached);
            }
            break;
        // STATE_DAILY_DONE ends up here: objects and events stand still, and finishDaily() is not
        // entered again.
        default:
            break;
    }
    Gui::getInstance()->updataUI();
}

// The order sets the layers: bonus line and frame line under the objects, texts and banners over
// them. Drawing also advances the bonus line and the banners by one frame, so the end states in
// updata() wait for draws, not for time.
void Game::draw() {
    Gui* const gui = Gui::getInstance();
    gui->drawBUI(static_cast<int>(x), static_cast<int>(y));
    ObjControl::drawObjList();
    gui->drawUI(static_cast<int>(x), static_cast<int>(y));
}

void Game::touchDown(const float px, const float py) {
    Gui::getInstance()->touchDown(px, py);
    // The end of the level waits at least 2 s after every touch-down.
    lastBonusCheck = SystemTime::stime();
    EventControl::touchDown(px, py);
}

void Game::touchUp(const float px, const float py) {
    if (isOneTouch()) {
        Gui::getInstance()->touchUp(px, py);
    }
}

void Game::touchMove(const float px, const float py) {
    Gui::getInstance()->touchMove(px, py);
}

// A touch at 11.5 s moves the earliest check to 13.5 s. The stamp is renewed before the objects
// are asked, so a single one still moving then puts the next check off to 15.5 s.
bool Game::checkBonus() {
    const float now = SystemTime::stime();
    if (now - lastBonusCheck < kCheckInterval) {
        return false;
    }
    lastBonusCheck = now;
    for (GameObjBase* const obj : ObjControl::getGameList()) {
        if (!obj->isStop()) {
            return false;
        }
    }
    EventBase* const noMove = EventControl::getEvent(OverEventPop::TYPE);
    return noMove != nullptr && noMove->acceptEvent();
}

// Borrows lastWinCheck, which is free here because updata() does not ask checkWin() in a daily
// round.
bool Game::checkDailyEnd() {
    // The same pace as the win test: every 2 s, once no block is left popping.
    const float now = SystemTime::stime();
    if (now - lastWinCheck < kCheckInterval) {
        return false;
    }
    lastWinCheck = now;
    return !anyBlockLeft();
}

// Valid in a daily round alone, since daily is dereferenced untested. The score is stored before
// the result screen is requested, because that call passes on whether it counted.
void Game::finishDaily() {
    state = STATE_DAILY_DONE;
    const ScoreEvent* const score = ScoreEvent::current();
    const int reached = score != nullptr ? score->getScore() : 0;
    const bool counted = DailyDB::keep(daily->getDay(), reached, daily->getTaps());
    GameControl::OnFlashLed();
    MusicControl::playSound("game_win.mp3");
    ScreenFlow::get().toDailyResult(daily->getDay(), reached, counted);
}

bool Game::checkWin() {
    return askTarget(lastWinCheck, true);
}

// Not the same as !checkWin(), which is also true while the interval runs or blocks are still
// popping.
bool Game::checkOver() {
    return askTarget(lastOverCheck, false);
}

void Game::starBonus() {
    GameControl::OnFlashLed();
    state = STATE_BONUS;
    // Every block left pops at once, each with its sound and fragments.
    int left = 0;
    // Counted while the blocks are being set popping; a later count could miss those that have
    // already left the list.
    for (GameObjBase* const obj : ObjControl::getGameList()) {
        if (obj->getType() == PopBubble::TYPE) {
            obj->changeAction(PopBubble::DEAD);
            ++left;
        }
    }
    Gui::getInstance()->startBonus(left);
    const bool scored = ScoreEvent::current() != nullptr;
    // The Gui works out the points it shows from the same count with the same function, so the
    // line matches what is paid here.
    const int bonus = scored ? ScoreEvent::getBonusScore(left) : 0;
    // Paid at once, before the bonus line has been shown.
    SensorControl::activeSencor(new ScoreSensor(Scene::SCREEN_W / 2, Scene::SCREEN_H / 2, bonus));
}

// Until startWin() runs, the banner counts as played, so entering STATE_WIN without it would leave
// the level on the next update.
void Game::starWin() {
    state = STATE_WIN;
    Gui::getInstance()->startWin();
    GameControl::OnFlashLed();
    MusicControl::playSound("game_win.mp3");
}

void Game::starOver() {
    state = STATE_OVER;
    Gui::getInstance()->startOver();
    GameControl::OnFlashLed();
    MusicControl::playSound("game_end.mp3");
}
