// What a round of the daily board keeps besides the round itself: the day it deals and the taps that
// popped a group, in order, as the board's rules count cells, so that the command server can replay them.
// The round owns one and hands it to its board, which records into it.
#pragma once

#include <vector>

#include "data/DailyDB.h"

class DailyRound {
public:
    explicit DailyRound(int day) : day(day) {}

    int getDay() const { return day; }
    // The day of the game's clock, in UTC: the same day for every player at once.
    static int today();

    // Runs `deal` on the game's generator seeded with the day's seed, as the server's replay deals, and
    // then lets the generator go on with the launch's own sequence, so that the rounds after it are not
    // the same for everyone that day.
    template <class Deal>
    void dealWith(Deal&& deal);

    void record(int row, int col);
    const std::vector<DailyTap>& getTaps() const { return taps; }

private:
    // The generator's seed for the day's deal, and the state it goes on from afterwards.
    struct Resume {
        unsigned int seed = 0;
        int index = 0;
    };
    Resume seedForDay() const;
    static void resume(const Resume& from);

    int day = 0;
    std::vector<DailyTap> taps;
};

template <class Deal>
void DailyRound::dealWith(Deal&& deal) {
    const Resume after = seedForDay();
    deal();
    resume(after);
}
