// Lives and the running life timer, "l_db": one life per 600 seconds of play or of time away, up to six.
#pragma once

#include "data/DarkInt.h"

class LifeDB {
public:
    LifeDB() = delete;

    static constexpr int MAX_LIFE = 6;
    static constexpr int SECONDS_PER_LIFE = 600;

    static void loadRMS();
    static void saveRMS();
    static void oneSaveRMS();
    static void addLifeRMS(int n);
    static void addOfflineLife(int seconds);
    // Once per frame, from the host layer.
    static void updataLifeTime();
    static int getLife() { return life.get(); }

    static DarkInt life;
    // Seconds; stored truncated. A float would lose a share of each frame's time as it nears 600 s (the
    // life would come seven frames late); a double keeps the 600 s of frames within a frame.
    static double lifeTime;
};
