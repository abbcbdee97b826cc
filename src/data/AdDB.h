// The ad settings, "ad_db": the two ad unit identifiers and, per placement, how often an offer shows the
// ad (0: never, n: every n-th offer). The screens offer their placements; the server tunes the frequencies.
// It also keeps which screens with a banner placement are open, so that the banner up is the top one's.
#pragma once

#include <string>
#include <vector>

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

    // The screens with a banner placement, each named by its own.
    enum class Banner { Map, Game, Option, Pause, Over };
    // A screen that offered its banner is going. The banner is the top screen's: a screen that is no longer
    // the top one takes nothing down; when the top one goes, the banner comes down and the screen now on
    // top offers its own placement again (counted like any offer).
    static void closeBanner(Banner screen);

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
    // The open screens that offered a banner, bottom first, in the order they offered it (which is the
    // order of the layer stack: a screen offers as it is made or added, over the one it covers).
    static std::vector<Banner> bannerScreens;
    // A banner was asked for and has not been closed since.
    static bool bannerUp;
};
