// The layer of one round: deals a board, drives the objects and the level's events every frame, and runs
// the round's states: play until no group of two is left, pay the bonus, then clear the level or end the
// game by the score against the target.
#pragma once

#include "hud/OuiListener.h"
#include "scene/LayerBase.h"

class Game : public LayerBase, public OuiListener {
public:
    static constexpr int TYPE = 6;
    static constexpr int STATE_START = 1;
    static constexpr int STATE_PLAYING = 3;
    static constexpr int STATE_BONUS = 4;
    static constexpr int STATE_OVER = 5;
    static constexpr int STATE_WIN = 6;

    explicit Game(int level);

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
    void setState(int value) { state = value; }
    int getState() const { return state; }

    // The level ends when, 2 s after the last touch-down or check, everything stands and no move is left.
    bool checkBonus();
    bool checkWin();
    bool checkOver();
    void starBonus();
    void starWin();
    void starOver();

private:
    int state = STATE_START;
    int level = 0;
    float lastBonusCheck = 0.0f;
    float lastWinCheck = 0.0f;
    float lastOverCheck = 0.0f;
};
