// The running score of the game, carried from level to level, and the scoring rules: what each popped
// block earns and the bonus for the blocks left at the end of a level.
#pragma once

#include "game/EventBase.h"

class ScoreEvent : public EventBase {
public:
    static constexpr int TYPE = 1;

    // The game's running score among the level's events, or null while none is registered (no level
    // loaded yet, or the events cleared).
    static ScoreEvent* current();

    int getSensor(SensorBase& sensor) override;
    void draw() override {}
    void updata() override {}
    bool acceptEvent() override { return false; }
    int getType() override { return TYPE; }
    virtual void init(int carried) { score = carried; }

    int getScore() const { return score; }
    // The i-th block (from 1) of one tap: 10i - 5, so a group of n is worth 5n^2.
    static int getRwardScore(int i) { return 10 * i - 5; }
    // 2000 - 200n for n <= 9 blocks left, else 0.
    static int getBonusScore(int n) { return n <= 9 ? 2000 - 200 * n : 0; }

private:
    int score = 0;
};
