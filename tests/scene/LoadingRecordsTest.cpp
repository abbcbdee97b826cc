// The loading screens and the player's records: the boot's loading step reads every record in its order
// and applies the music and sound switches, and both loading screens between rounds apply them again.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "app/LoadGame.h"
#include "app/LoadMenu1.h"
#include "data/NoteDB.h"
#include "data/RecordKit.h"
#include "game/GameKit.h"
#include "platform/MusicControl.h"
#include "scene/LayerBase.h"
#include "scene/Scene.h"
#include "scene/Splash.h"
#include "sprite/SpriteList.h"

namespace {

using recordkit::storeBytes;
using recordkit::Writer;

class LoadingRecords : public gamekit::GameTest {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(GameTest::SetUp());
        engine::SettingsStore::install(&store);
    }
    void TearDown() override {
        GameTest::TearDown();
        engine::SettingsStore::install(nullptr);
    }

    recordkit::RecordingStore store;
};

}  // namespace

TEST_F(LoadingRecords, TheBootLoadsTheRecordsFromItsTwentyFirstUpdateOneAFrameAndAppliesTheSwitches) {
    // Music off and sound on, from an earlier run; the other records are still to be made.
    storeBytes("user_db", Writer().i(0).s(recordkit::kAccount).s("").b(false).b(true).bytes());
    store.forget();
    MusicControl::setMusicOpen(true);
    MusicControl::setSoundOpen(false);
    SpriteList::reset();

    Scene::setLayer(new Splash);
    frame();
    frame(20);
    EXPECT_TRUE(store.written.empty());
    EXPECT_TRUE(MusicControl::isMusicOpen());
    EXPECT_FALSE(MusicControl::isSoundOpen());

    frame();
    // The ad record, then the ad refresh's start counter.
    EXPECT_EQ(store.written, (std::vector<std::string>{"ad_db", "ad_db"}));
    // Then one record a frame, each written durably on a first launch.
    frame(5);
    EXPECT_EQ(store.written,
              (std::vector<std::string>{"ad_db", "ad_db", "user_db2", "g_db", "pop_db", "note_db"}));
    EXPECT_EQ(UserDB::getAccountID(), recordkit::kAccount);
    EXPECT_EQ(GoldDB::getGemRMS(), 100);
    EXPECT_FALSE(MusicControl::isMusicOpen());
    EXPECT_TRUE(MusicControl::isSoundOpen());
}

TEST_F(LoadingRecords, BothLoadersBetweenRoundsApplyTheSwitchesAsTheyHandOver) {
    struct Case {
        const char* name;
        std::function<LayerBase*()> make;
        int handOver;
    };
    const Case cases[] = {{"level loader", [] { return new LoadGame(1, 0); }, 51},
                          {"menu loader", [] { return new LoadMenu1(1); }, 21}};
    for (const Case& c : cases) {
        for (const bool on : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (on ? ", switches on" : ", switches off"));
            ASSERT_NO_FATAL_FAILURE(startCase());
            UserDB::music = UserDB::sound = on;
            MusicControl::setMusicOpen(!on);
            MusicControl::setSoundOpen(!on);
            Scene::setLayer(c.make());
            frame(c.handOver - 1);
            EXPECT_EQ(MusicControl::isMusicOpen(), !on);
            EXPECT_EQ(MusicControl::isSoundOpen(), !on);
            frame();
            EXPECT_EQ(MusicControl::isMusicOpen(), on);
            EXPECT_EQ(MusicControl::isSoundOpen(), on);
        }
    }
}
