// The gems shown on the menu and the lucky coins, "g_db".
#pragma once

#include "data/DarkInt.h"

class GoldDB {
public:
    GoldDB() = delete;

    static void loadRMS();
    static void saveRMS();
    static void oneSaveRMS();
    static void addGemRMS(int n);
    static int getGemRMS() { return gem.get(); }

    // More gems than the menu's counter could ever be paid: a stored count beyond it is damage.
    static constexpr int MAX_GEM = 99999999;

    static DarkInt gem;
    static DarkInt luckyCoin;
};
