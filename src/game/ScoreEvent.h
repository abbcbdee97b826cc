// The running score of the game, carried from level to level, and the round's way to the scoring rules:
// what each popped block earns and the bonus for the blocks left at the end of a level.
#pragma once

#include "game/EventBase.h"
#include "rules/Scoring.h"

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
    // What the i-th block (from 1) of one tap earns: the tapped block the least.
    static int getRwardScore(int i) { return blockPoints(i); }
    // The bonus for n blocks left at the end of a level; none for many.
    static int getBonusScore(int n) { return Scoring{}.bonus(n); }

private:
    int score = 0;
};
