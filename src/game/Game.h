// The layer of one round: deals a board, drives the objects and the level's events every frame, and runs
// the round's states: play until no group of two is left, pay the bonus, then clear the level or end the
// game by the score against the target. A round of the daily board deals the day's board, has no target
// and, once its bonus is paid, keeps the game and hands over to the daily result.
#pragma once

#include <memory>

#include "scene/LayerBase.h"
#include "widgets/OuiListener.h"

class DailyRound;

class Game : public LayerBase, public OuiListener {
public:
    static constexpr int TYPE = 6;
    static constexpr int STATE_START = 1;
    static constexpr int STATE_PLAYING = 3;
    static constexpr int STATE_BONUS = 4;
    static constexpr int STATE_OVER = 5;
    static constexpr int STATE_WIN = 6;
    // A daily round whose game is over and handed to the result screen.
    static constexpr int STATE_DAILY_DONE = 7;
    // The day of an ordinary round, which is none.
    static constexpr int NO_DAY = -1;

    explicit Game(int level);
    // A round of `day`'s daily board with the first level's rules; NO_DAY makes an ordinary round.
    Game(int level, int day);
    ~Game() override;

    void init() override;
    void close() override;
    void draw() override;
    void updata(int arg) override;
    void touchDown(float x, float y) override;
    void touchUp(float x, float y) override;
    void touchMove(float x, float y) override;
    int getType() override { return TYPE; }
    void callBack(OuiBase*) override {}

    int getStageID() const { return level; }
    // Null for an ordinary round.
    const DailyRound* getDaily() const { return daily.get(); }
    void setState(int value) { state = value; }
    int getState() const { return state; }

    // The level ends when, 2 s after the last touch-down or check, everything stands and no move is left.
    bool checkBonus();
    bool checkWin();
    bool checkOver();
    void starBonus();
    void starWin();
    void starOver();
    // The daily round's end, once the bonus line has played and the last block has popped: the game is
    // kept (the day's first counts) and the daily result follows.
    bool checkDailyEnd();
    void finishDaily();

private:
    int state = STATE_START;
    int level = 0;
    float lastBonusCheck = 0.0f;
    float lastWinCheck = 0.0f;
    float lastOverCheck = 0.0f;
    std::unique_ptr<DailyRound> daily;
};
