// The ad settings, "ad_db": the two ad unit identifiers and, per placement, how often an offer shows the
// ad (0: never, n: every n-th offer). The screens offer their placements; the server tunes the frequencies.
#pragma once

#include <string>

class AdDB {
public:
    AdDB() = delete;

    static void loadRMS();
    static void saveRMS();
    static void oneSaveRMS();

    static void setBannerUnitID(const std::string& id) { bannerUnitID = id; }
    static void setBannerMapMax(int n) { bannerMapMax = n; }
    static void setBannerGameMax(int n) { bannerGameMax = n; }
    static void setBannerOptionMax(int n) { bannerOptionMax = n; }
    static void setBannerPauseMax(int n) { bannerPauseMax = n; }
    static void setBannerWinMax(int n) { bannerWinMax = n; }
    static void setBannerOverMax(int n) { bannerOverMax = n; }
    static void setInsertUnitID(const std::string& id) { insertUnitID = id; }
    static void setInsertFirstMax(int n) { insertFirstMax = n; }
    static void setInsertWinMax(int n) { insertWinMax = n; }
    static void setInsertOverMax(int n) { insertOverMax = n; }
    static void setInsertEndMax(int n) { insertEndMax = n; }
    static void setRefreshIndex(int n);
    static int getRefreshIndex() { return refrechIndex; }

    static void showBannerMap();
    static void showBannerGame();
    static void showBannerOption();
    static void showBannerPause();
    static void showBannerOver();
    static void showInsertOver();
    static void showInsertFirst();
    static void closeBanner();

    // Back to the launch state (counters 0, nothing loaded), for tests. The bridge stays as it is.
    static void reset();

    // What these placements ask of the ad bridge. Every request passes through `bridge`, the one link to
    // the platform's ads: nothing shows an ad while it is null (the default: the bridge is not wired yet),
    // and tests set it to see what would be shown.
    enum class Request { ShowBanner, ShowInsert, CloseBanner };
    // The unit id is empty for CloseBanner.
    using Bridge = void (*)(Request request, const std::string& unitID);
    static Bridge bridge;

    static std::string bannerUnitID;
    static int bannerMapMax, bannerGameMax, bannerOptionMax, bannerPauseMax, bannerWinMax, bannerOverMax;
    static std::string insertUnitID;
    static int insertFirstMax, insertWinMax, insertOverMax, insertEndMax;
    static int refrechIndex;
    // Offers since launch, per placement.
    static int bannerMapIndex, bannerGamIndex, bannerOptionIndex, bannerPauseIndex, bannerWinIndex,
        bannerOverIndex, insertFirstIndex, insertWinIndex, insertOverIndex, insertEndIndex;
};
