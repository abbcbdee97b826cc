// The ad placements: how often each offer shows its ad (every max-th, never at 0), which unit it names,
// that the placements count apart, and which ad settings are saved when.
#include "data/AdDB.h"

#include <gtest/gtest.h>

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

// The setter and the offer are held as function pointers, so one loop can put every placement
// through the same checks.
struct Placement {
    const char* name;
    void (*setMax)(int);
    void (*offer)();
    AdDB::Request request;
};

// The position in this table matters: the test of separate counts gives entry i a max of i + 1.
const Placement kPlacements[] = {
    {"menu banner", AdDB::setBannerMapMax, AdDB::showBannerMap, AdDB::Request::ShowBanner},
    {"round banner", AdDB::setBannerGameMax, AdDB::showBannerGame, AdDB::Request::ShowBanner},
    {"options banner", AdDB::setBannerOptionMax, AdDB::showBannerOption, AdDB::Request::ShowBanner},
    {"pause banner", AdDB::setBannerPauseMax, AdDB::showBannerPause, AdDB::Request::ShowBanner},
    {"game-over banner", AdDB::setBannerOverMax, AdDB::showBannerOver, AdDB::Request::ShowBanner},
    {"game-over interstitial", AdDB::setInsertOverMax, AdDB::showInsertOver, AdDB::Request::ShowInsert},
    {"first interstitial", AdDB::setInsertFirstMax, AdDB::showInsertFirst, AdDB::Request::ShowInsert},
};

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
    // Offers are numbered from 1 to 6. A max of 3 shows on 3 and 6, a max of 7 is not reached, and
    // -1 behaves as 0 does.
    struct Case {
        int max;
        std::vector<int> showingOffers;
    };
    for (const Placement& p : kPlacements) {
        for (const Case& c : {Case{2, {2, 4, 6}}, Case{1, {1, 2, 3, 4, 5, 6}}, Case{3, {3, 6}}, Case{0, {}},
                              Case{-1, {}}, Case{7, {}}}) {
            SCOPED_TRACE(std::string(p.name) + " with max " + std::to_string(c.max));
            // Each case must count from its first offer. The unit names are set again after the
            // reset, because the expected requests name them.
            AdDB::reset();
            AdDB::setBannerUnitID("banner-unit");
            AdDB::setInsertUnitID("insert-unit");
            p.setMax(c.max);
            std::vector<int> showing;
            for (int offer = 1; offer <= 6; ++offer) {
                asked.clear();
                p.offer();
                if (!asked.empty()) {
                    // Comparing the whole list also proves that a showing offer makes one request,
                    // not several.
                    EXPECT_EQ(asked, (std::vector<Asked>{{p.request, unitOf(p)}})) << "offer " << offer;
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
    // In round 6 the maxes 1, 2, 3 and 6 divide the round, so entries 0, 1, 2 and 5 show, in table
    // order. A counter shared between placements would break this pattern. Eight rounds take even
    // the max of 7 past its first showing.
    for (int round = 1; round <= 8; ++round) {
        std::vector<Asked> expected;
        for (size_t i = 0; i < std::size(kPlacements); ++i) {
            kPlacements[i].offer();
            if (round % static_cast<int>(i + 1) == 0) {
                expected.push_back({kPlacements[i].request, unitOf(kPlacements[i])});
            }
        }
        EXPECT_EQ(asked, expected) << "round " << round;
        asked.clear();
    }
}

TEST_F(AdPlacements, ClosingTheBannerAlwaysAsksTheBridge) {
    AdDB::closeBanner();
    AdDB::closeBanner();
    EXPECT_EQ(asked,
              (std::vector<Asked>{{AdDB::Request::CloseBanner, ""}, {AdDB::Request::CloseBanner, ""}}));
}

TEST_F(AdPlacements, WithoutABridgeOffersStillCount) {
    AdDB::bridge = nullptr;
    AdDB::setBannerMapMax(2);
    // This offer reaches nobody but counts as the first, so the one after the bridge returns is
    // the second and shows with a max of 2. Had it been lost, the list would be empty.
    AdDB::showBannerMap();
    AdDB::closeBanner();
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
