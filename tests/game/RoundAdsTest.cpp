// The round's banner: offered as the round starts, taken down when the round leaves the stack.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "data/AdDB.h"
#include "game/Game.h"
#include "game/GameKit.h"
#include "scene/Scene.h"

namespace {

std::vector<AdDB::Request> asked;

void note(const AdDB::Request request, const std::string&) {
    asked.push_back(request);
}

class RoundAds : public gamekit::GameTest {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(GameTest::SetUp());
        asked.clear();
        AdDB::bridge = note;
    }
};

}  // namespace

TEST_F(RoundAds, EveryRoundOffersItsBannerAndTakesItDownWhenItGoes) {
    AdDB::setBannerGameMax(2);
    registerEvents(1, 0);
    // With max 2 the first round shows nothing, the second shows the banner.
    for (const bool shows : {false, true}) {
        SCOPED_TRACE(shows ? "second round" : "first round");
        asked.clear();
        Scene::setLayer(new Game(1));
        if (shows) {
            EXPECT_EQ(asked, std::vector<AdDB::Request>{AdDB::Request::ShowBanner});
        } else {
            EXPECT_TRUE(asked.empty());
        }
        frame();
        Scene::setLayer(new gamekit::TestRound);
        asked.clear();
        frame();
        EXPECT_EQ(asked, std::vector<AdDB::Request>{AdDB::Request::CloseBanner});
    }
}
