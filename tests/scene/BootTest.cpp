// The boot on whole frames of the virtual clock: the black first frame, the loading screen's steps, the
// passage to the menu, and the menu's first game starting level 1, with touches during every passage.
#include "app/MainLoad.h"

#include <gtest/gtest.h>

#include <vector>

#include "data/GoldEXC.h"
#include "data/ItemEXC.h"
#include "data/NoteDB.h"
#include "data/StageEXC.h"
#include "data/SystemTime.h"
#include "engine/SettingsStore.h"
#include "game/EventControl.h"
#include "scene/PassageKit.h"
#include "scene/Scene.h"
#include "scene/Splash.h"
#include "sprite/SpriteList.h"

namespace {

using passagekit::Stack;
using passagekit::stack;

// Where the menu's first game button (level 1) lies.
constexpr float kGameOneX = 170.0f;
constexpr float kGameOneY = 580.0f;

class Boot : public gamekit::GameTest {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(GameTest::SetUp());
        // The loading screen builds the catalogue itself, as at launch.
        SpriteList::reset();
        // Today's note has been shown, so the boot ends on the menu (the note's own tests take the other
        // way).
        engine::SettingsStore::install(&store_);
        NoteDB::loadRMS();
        NoteDB::day = SystemTime::curSystemYearDay();
        NoteDB::saveRMS();
        NoteDB::reset();
    }
    void TearDown() override {
        GameTest::TearDown();
        engine::SettingsStore::install(nullptr);
    }

    engine::MemorySettingsStore store_;

    static bool tablesLoaded() {
        return !StageEXC::getDataList().empty() && !ItemEXC::getDataList().empty() &&
               !GoldEXC::getDataList().empty();
    }

    std::vector<Stack> runUntil(const Stack& expected, const int cap,
                                const std::function<void()>& eachFrame = {}) {
        return passagekit::runUntil([this] { frame(); }, passagekit::is(expected), cap, eachFrame);
    }

    // Splash's frame and the loading screen's 101 updates; the loading screen has just opened the menu.
    void bootToPassage() {
        Scene::setLayer(new Splash);
        frame();
        for (int update = 1; update <= 101; ++update) {
            frame();
        }
        ASSERT_EQ(stack(), (Stack{"MainLoad+", "AB", "frozen"}));
    }

    void tapGameOne() { tap(kGameOneX, kGameOneY); }
};

TEST_F(Boot, GoesFromABlackFrameThroughTheLoadingStepsToTheMenu) {
    Scene::setLayer(new Splash);
    frame();
    // The first frame replaces the splash and draws both, the splash below.
    EXPECT_EQ(stack(), (Stack{"Splash+", "MainLoad"}));

    std::vector<int> flashes;
    int tablesAt = 0;
    int passageAt = 0;
    for (int update = 1; update <= 101; ++update) {
        Scene::updata(0);
        if (update == 1) {
            EXPECT_EQ(stack(), (Stack{"MainLoad"}));
        }
        if (tablesLoaded() && tablesAt == 0) {
            tablesAt = update;
        }
        if (passagekit::flashStarted()) {
            flashes.push_back(update);
        }
        if (passagekit::top<AB>() != nullptr && passageAt == 0) {
            passageAt = update;
        }
        Scene::draw();
        backend().clock().advanceFrame();
    }
    EXPECT_EQ(tablesAt, 21);
    EXPECT_EQ(flashes, (std::vector<int>{31, 81, 101}));
    EXPECT_EQ(passageAt, 101);

    // The panel closes over the loading screen, brings the menu in while hidden and opens over it.
    EXPECT_EQ(runUntil({"Menu"}, 200), (std::vector<Stack>{{"MainLoad+", "AB", "frozen"},
                                                           {"MainLoad+", "Menu", "AB"},
                                                           {"Menu", "AB"},
                                                           {"Menu", "AB+"},
                                                           {"Menu"}}));
    // Nothing of a round exists yet.
    EXPECT_TRUE(ObjControl::getList().empty());
    EXPECT_TRUE(EventControl::getEventList().empty());
}

TEST_F(Boot, TouchesDuringAPassageReachNothingBelowThePanel) {
    bootToPassage();
    // A tap on the first game every frame while the panel is on the stack starts nothing.
    runUntil({"MainLoad+", "Menu", "AB"}, 100, [this] { tapGameOne(); });
    EXPECT_EQ(runUntil({"Menu"}, 100, [this] { tapGameOne(); }),
              (std::vector<Stack>{{"MainLoad+", "Menu", "AB"}, {"Menu", "AB"}, {"Menu", "AB+"}, {"Menu"}}));
    EXPECT_TRUE(soundsPlayed().empty());

    // Once the panel has gone, the same tap starts level 1.
    tapGameOne();
    EXPECT_EQ(stack(), (Stack{"Menu+", "AB", "frozen"}));
    EXPECT_EQ(soundsPlayed(), (std::vector<std::string>{"button.mp3"}));

    // Taps through both passages, to the loading screen and from it to the round, change nothing: every
    // screen comes in its turn and no block of the new board pops.
    clearSounds();
    EXPECT_EQ(runUntil({"LoadGame"}, 200, [this] { tapGameOne(); }),
              (std::vector<Stack>{{"Menu+", "AB", "frozen"},
                                  {"Menu+", "LoadGame", "AB"},
                                  {"LoadGame", "AB"},
                                  {"LoadGame", "AB+"},
                                  {"LoadGame"}}));
    EXPECT_EQ(runUntil({"Game", "AB+"}, 300, [this] { tapGameOne(); }),
              (std::vector<Stack>{{"LoadGame"},
                                  {"LoadGame+", "AB", "frozen"},
                                  {"LoadGame+", "Game", "AB"},
                                  {"Game", "AB"},
                                  {"Game", "AB+"}}));
    EXPECT_TRUE(soundsPlayed().empty());
    frame();
    passagekit::expectFreshRound(1, 0);
}

}  // namespace
