// The high score, "pop_db": the score and nine reserved ints.
#pragma once

#include "data/DarkInt.h"

class PopDB {
public:
    PopDB() = delete;

    static void loadRMS();
    static void saveRMS();
    static void oneSaveRMS();
    // Only a higher score is stored (and saved).
    static void setHighScore(int score);
    static int getHighScore() { return highScore.get(); }

    static DarkInt highScore;
};
