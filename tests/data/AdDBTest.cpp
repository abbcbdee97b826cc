// The ad placements: how often each offer shows its ad (every max-th, never at 0), which unit it names,
// that the placements count apart, which screen's banner is up as screens open over each other and close,
// and which ad settings are saved when.
#include "data/AdDB.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <string>
#include <vector>

#include "RecordKit.h"

namespace {

// One request as the bridge received it; the equality lets whole vectors of them be compared in
// order.
struct Asked {
    AdDB::Request request;
    std::string unitID;
    bool operator==(const Asked& other) const { return request == other.request && unitID == other.unitID; }
};

// note is a free function with no fixture to write into, so the record is shared by the tests and
// SetUp has to empty it.
std::vector<Asked> asked;

void note(const AdDB::Request request, const std::string& unitID) {
    asked.push_back({request, unitID});
}

const Asked kShow{AdDB::Request::ShowBanner, "banner-unit"};
const Asked kClose{AdDB::Request::CloseBanner, ""};

struct Placement {
    const char* name;
    void (*setMax)(int);
    void (*offer)();
    AdDB::Request request;
    // The screen that offers it, for a banner.
    AdDB::Banner screen;
};

const Placement kPlacements[] = {
    {"menu banner", AdDB::setBannerMapMax, AdDB::showBannerMap, AdDB::Request::ShowBanner, AdDB::Banner::Map},
    {"round banner", AdDB::setBannerGameMax, AdDB::showBannerGame, AdDB::Request::ShowBanner,
     AdDB::Banner::Game},
    {"options banner", AdDB::setBannerOptionMax, AdDB::showBannerOption, AdDB::Request::ShowBanner,
     AdDB::Banner::Option},
    {"pause banner", AdDB::setBannerPauseMax, AdDB::showBannerPause, AdDB::Request::ShowBanner,
     AdDB::Banner::Pause},
    {"game-over banner", AdDB::setBannerOverMax, AdDB::showBannerOver, AdDB::Request::ShowBanner,
     AdDB::Banner::Over},
    {"game-over interstitial", AdDB::setInsertOverMax, AdDB::showInsertOver, AdDB::Request::ShowInsert,
     AdDB::Banner::Over},
    {"first interstitial", AdDB::setInsertFirstMax, AdDB::showInsertFirst, AdDB::Request::ShowInsert,
     AdDB::Banner::Map},
};

// A screen opened and closed: its offer, then, for a banner placement, its close (the only screen open).
void openAndClose(const Placement& p) {
    p.offer();
    if (p.request == AdDB::Request::ShowBanner) {
        AdDB::closeBanner(p.screen);
    }
}

class AdPlacements : public recordkit::RecordTest {
protected:
    void SetUp() override {
        RecordTest::SetUp();
        // The settings are loaded before the unit names are set, so the load cannot replace them.
        // The store forgets last, so that no write made during this setup is counted against a
        // test.
        AdDB::loadRMS();
        AdDB::setBannerUnitID("banner-unit");
        AdDB::setInsertUnitID("insert-unit");
        asked.clear();
        AdDB::bridge = note;
        store.forget();
    }

    static std::string unitOf(const Placement& p) {
        return p.request == AdDB::Request::ShowBanner ? "banner-unit" : "insert-unit";
    }
};

}  // namespace

TEST_F(AdPlacements, EachPlacementShowsOnEveryMaxthOfferAndNeverAtZero) {
    struct Case {
        int max;
        std::vector<int> showingOffers;
    };
    for (const Placement& p : kPlacements) {
        for (const Case& c : {Case{2, {2, 4, 6}}, Case{1, {1, 2, 3, 4, 5, 6}}, Case{3, {3, 6}}, Case{0, {}},
                              Case{-1, {}}, Case{7, {}}}) {
            SCOPED_TRACE(std::string(p.name) + " with max " + std::to_string(c.max));
            AdDB::reset();
            AdDB::setBannerUnitID("banner-unit");
            AdDB::setInsertUnitID("insert-unit");
            p.setMax(c.max);
            std::vector<int> showing;
            for (int offer = 1; offer <= 6; ++offer) {
                asked.clear();
                openAndClose(p);
                // A banner's screen takes it down as it goes, shown or not.
                std::vector<Asked> closing;
                if (p.request == AdDB::Request::ShowBanner) {
                    closing.push_back(kClose);
                }
                if (asked != closing) {
                    closing.insert(closing.begin(), {p.request, unitOf(p)});
                    EXPECT_EQ(asked, closing) << "offer " << offer;
                    showing.push_back(offer);
                }
            }
            EXPECT_EQ(showing, c.showingOffers);
        }
    }
    // Offering saves nothing: the counters live for the run only.
    EXPECT_TRUE(store.written.empty());
}

TEST_F(AdPlacements, PlacementsCountTheirOffersApart) {
    // Each placement its own max: 1 for the first, 2 for the second, ...; all offered in turn.
    for (size_t i = 0; i < std::size(kPlacements); ++i) {
        kPlacements[i].setMax(static_cast<int>(i) + 1);
    }
    for (int round = 1; round <= 8; ++round) {
        std::vector<Asked> expected;
        for (size_t i = 0; i < std::size(kPlacements); ++i) {
            openAndClose(kPlacements[i]);
            if (round % static_cast<int>(i + 1) == 0) {
                expected.push_back({kPlacements[i].request, unitOf(kPlacements[i])});
            }
            if (kPlacements[i].request == AdDB::Request::ShowBanner) {
                expected.push_back(kClose);
            }
        }
        EXPECT_EQ(asked, expected) << "round " << round;
        asked.clear();
    }
}

namespace {

// One step of a session as the ad record sees it: a screen offers its banner (opens) or goes (closes).
struct Step {
    bool opens;
    AdDB::Banner screen;
};

constexpr AdDB::Banner kMenu = AdDB::Banner::Map;
constexpr AdDB::Banner kRound = AdDB::Banner::Game;
constexpr AdDB::Banner kOptions = AdDB::Banner::Option;
constexpr AdDB::Banner kPause = AdDB::Banner::Pause;
constexpr AdDB::Banner kOver = AdDB::Banner::Over;

Step open(const AdDB::Banner screen) {
    return {true, screen};
}

Step close(const AdDB::Banner screen) {
    return {false, screen};
}

void run(const std::vector<Step>& steps) {
    for (const Step& step : steps) {
        if (!step.opens) {
            AdDB::closeBanner(step.screen);
            continue;
        }
        const auto offer =
            std::find_if(std::begin(kPlacements), std::end(kPlacements), [&](const Placement& p) {
                return p.screen == step.screen && p.request == AdDB::Request::ShowBanner;
            });
        offer->offer();
    }
}

}  // namespace

// The banner up is the top screen's: a screen that is no longer on top takes nothing down when it goes, and
// one that is on top again offers its banner again. The steps are in the order the layer stack makes them:
// a screen offers as it is made or added, and the stack removes dead screens bottom first.
TEST_F(AdPlacements, TheBannerUpIsTheTopScreensOne) {
    struct Case {
        const char* name;
        int max;
        std::vector<Step> steps;
        std::vector<Asked> asked;
    };
    const Case cases[] = {
        {"the game-over screen is made over the round, which goes some frames later",
         1,
         {open(kRound), open(kOver), close(kRound)},
         {kShow, kShow}},
        {"then the game-over screen goes for the menu's loader",
         1,
         {open(kRound), open(kOver), close(kRound), close(kOver)},
         {kShow, kShow, kClose}},
        {"the pause dialog is resumed",
         1,
         {open(kRound), open(kPause), close(kPause)},
         {kShow, kShow, kClose, kShow}},
        {"the options dialog is closed",
         1,
         {open(kMenu), open(kOptions), close(kOptions)},
         {kShow, kShow, kClose, kShow}},
        {"the pause dialog is left for the menu: the round and the dialog go together",
         1,
         {open(kRound), open(kPause), close(kRound), close(kPause)},
         {kShow, kShow, kClose}},
        {"a round ends for the next level's loader", 1, {open(kRound), close(kRound)}, {kShow, kClose}},
        {"a new menu over an old one, which goes first",
         1,
         {open(kMenu), open(kMenu), close(kMenu)},
         {kShow, kShow}},
        {"a screen that never offered takes nothing down", 1, {open(kMenu), close(kPause)}, {kShow}},
        // With every second offer showing, a screen that is on top again counts its offer like any other.
        {"the pause dialog twice over a round, every second offer",
         2,
         {open(kRound), open(kPause), close(kPause), open(kPause), close(kPause)},
         // round 1st, pause 1st: nothing; the pause goes, the round's 2nd offer shows; pause 2nd shows; it
         // goes, and the round's 3rd offer shows nothing.
         {kClose, kShow, kShow, kClose}},
        {"every interval 0: only the top screens' closes reach the bridge",
         0,
         {open(kMenu), open(kOptions), close(kOptions), close(kMenu), open(kRound), open(kOver),
          close(kRound), close(kOver)},
         {kClose, kClose, kClose}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AdDB::reset();
        AdDB::setBannerUnitID("banner-unit");
        for (const Placement& p : kPlacements) {
            p.setMax(c.max);
        }
        asked.clear();
        run(c.steps);
        EXPECT_EQ(asked, c.asked);
    }
}

// A screen whose offer shows nothing is on top with no banner: the one still up from the screen below comes
// down with that offer, not when the screen below goes.
TEST_F(AdPlacements, AnOfferThatShowsNothingTakesDownTheBannerOfTheScreenBelow) {
    AdDB::setBannerGameMax(1);
    AdDB::setBannerPauseMax(0);
    AdDB::setBannerOverMax(0);
    run({open(kRound), open(kPause)});
    EXPECT_EQ(asked, (std::vector<Asked>{kShow, kClose}));
    asked.clear();
    // Resumed: the round's banner is back.
    run({close(kPause)});
    EXPECT_EQ(asked, (std::vector<Asked>{kClose, kShow}));
    asked.clear();
    // Lost: no game-over banner, and the round's goes as the game-over screen is made.
    run({open(kOver)});
    EXPECT_EQ(asked, (std::vector<Asked>{kClose}));
    run({close(kRound)});
    EXPECT_EQ(asked, (std::vector<Asked>{kClose}));
}

TEST_F(AdPlacements, WithoutABridgeOffersStillCount) {
    AdDB::bridge = nullptr;
    AdDB::setBannerMapMax(2);
    AdDB::showBannerMap();
    AdDB::closeBanner(AdDB::Banner::Map);
    AdDB::bridge = note;
    AdDB::showBannerMap();
    EXPECT_EQ(asked, (std::vector<Asked>{{AdDB::Request::ShowBanner, "banner-unit"}}));
}

TEST_F(AdPlacements, ServerSettingsAreSavedOnceTheyAreAllSetAndTheRefreshCounterAtOnce) {
    AdDB::setBannerMapMax(4);
    AdDB::setInsertEndMax(5);
    EXPECT_TRUE(store.written.empty());

    // This one call writes the record, including the maxes set above that had not been saved until
    // now.
    AdDB::setRefreshIndex(1);
    EXPECT_EQ(store.written, std::vector<std::string>{"ad_db"});
    recordkit::launchState();
    // The values checked below come back through a load, so the record must carry both maxes and
    // both unit names as well as the counter.
    AdDB::loadRMS();
    EXPECT_EQ(AdDB::getRefreshIndex(), 1);
    EXPECT_EQ(AdDB::bannerMapMax, 4);
    EXPECT_EQ(AdDB::insertEndMax, 5);
    EXPECT_EQ(AdDB::bannerUnitID, "banner-unit");
    EXPECT_EQ(AdDB::insertUnitID, "insert-unit");
}
