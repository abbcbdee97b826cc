// The host's keys and pad buttons in-process, on the real game launched as the host launches it: on each
// screen each key does what the table of keys says, checked by the screen that follows, and a key that
// means nothing there changes nothing. The arrows and Enter/Space in a round belong to the board's cursor.
#include "host/KeyControl.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "app/HostLayer.h"
#include "engine/Clock.h"
#include "engine/SettingsStore.h"
#include "game/Game.h"
#include "host/HostFinger.h"
#include "host/HostLoop.h"
#include "platform/NativeEntry.h"
#include "scene/Scene.h"
#include "scene/ScreenFlow.h"
#include "support/TestWorld.h"
#include "ui/Menu.h"

namespace {

// The top screen by class, a round with its state: "Game/3" is a round in play, "Game/5" its lose banner.
std::string topScreen() {
    std::string name = HostLayer::topScreen();
    if (const auto* const round =
            dynamic_cast<Game*>(Scene::layerList.empty() ? nullptr : Scene::layerList.back())) {
        name += "/" + std::to_string(round->getState());
    }
    return name;
}

enum class At { Note, Menu, MenuPage2, Options, Credits, Round, Pause, WinBanner, LoseBanner, GameOver };

const char* const kAtNames[] = {"note",  "menu",  "menu page 2", "options",     "credits",
                                "round", "pause", "win banner",  "lose banner", "game over"};

class KeysOnScreens : public ::testing::Test {
protected:
    void TearDown() override {
        world_.close();
        engine::SettingsStore::install(nullptr);
    }

    // The keys' own way to the screen: from a first launch, as the host makes it, to the note and on to the
    // menu; from a launch made before, back to the menu as a round left from the pause goes, through the
    // loader. From the menu on to the rest.
    void reach(const At at) {
        if (at == At::Note || !launched_) {
            ASSERT_NO_FATAL_FAILURE(launch());
            if (at == At::Note) {
                return;
            }
            keys_.press(HostKey::Escape);
        } else {
            keys_ = KeyControl();
            ScreenFlow::get().toMenuLoading();
        }
        ASSERT_TRUE(runUntil("Menu"));
        switch (at) {
            case At::Menu:
                return;
            case At::MenuPage2:
                // The right arrow, as a finger taps it.
                hostfinger::touch(engine::TouchPhase::Began, {320.0f + 250.0f, 480.0f - 280.0f});
                run(1);
                hostfinger::touch(engine::TouchPhase::Ended, {320.0f + 250.0f, 480.0f - 280.0f});
                run(2);
                ASSERT_EQ(static_cast<Menu*>(Scene::layerList.back())->getPage(), 1);
                return;
            case At::Options:
            case At::Credits:
                keys_.press(HostKey::Escape);
                ASSERT_TRUE(runUntil("Option"));
                if (at == At::Credits) {
                    ScreenFlow::get().openCredits();
                    ASSERT_TRUE(runUntil("Dialog"));
                }
                return;
            default:
                break;
        }
        keys_.press(HostKey::Enter);
        ASSERT_TRUE(runUntil("Game/3"));
        if (at == At::Pause) {
            keys_.press(HostKey::Escape);
            ASSERT_TRUE(runUntil("Pause"));
        } else if (at == At::WinBanner) {
            static_cast<Game*>(Scene::layerList.back())->starWin();
            run(1);
            ASSERT_EQ(topScreen(), "Game/6");
        } else if (at == At::LoseBanner || at == At::GameOver) {
            static_cast<Game*>(Scene::layerList.back())->starOver();
            run(1);
            ASSERT_EQ(topScreen(), "Game/5");
            if (at == At::GameOver) {
                ASSERT_TRUE(runUntil("Over"));
            }
        }
    }

    void launch() {
        world_.close();
        engine::Clock::setLaunchSeed(7);
        testworld::Options options;
        // A tenth of the design's side: the keys tap in design units whatever the surface, and the software
        // GL has little to fill.
        options.width = 64;
        options.height = 96;
        options.renderer = false;
        ASSERT_TRUE(world_.open(options));
        // A store of its own each time: the note shows only at the first launch of a day.
        store_ = std::make_unique<engine::MemorySettingsStore>();
        engine::SettingsStore::install(store_.get());
        keys_ = KeyControl();
        JNI_OnLoad(nullptr, nullptr);
        Java_com_tavor_quarvel_GameRenderer_nativeInit(nullptr, nullptr, 64, 96);
        ASSERT_TRUE(runUntil("Note"));
        launched_ = true;
    }

    void run(const int frames) {
        for (int i = 0; i < frames; ++i) {
            keys_.beforeFrame();
            HostLoop::drawStage();
            world_.backend().endFrame();
            if (seen_.empty() || seen_.back() != topScreen()) {
                seen_.push_back(topScreen());
            }
        }
    }

    // Frames until `screen` is on top, at most a minute of them; the screens on the way are in seen_.
    bool runUntil(const std::string& screen) {
        seen_.clear();
        for (int i = 0; i < 3600; ++i) {
            run(1);
            if (topScreen() == screen && !Scene::layerList.back()->isDead()) {
                return true;
            }
        }
        ADD_FAILURE() << "never reached " << screen << "; saw " << ::testing::PrintToString(seen_);
        return false;
    }

    KeyControl keys_;
    std::vector<std::string> seen_;
    bool launched_ = false;

private:
    std::unique_ptr<engine::MemorySettingsStore> store_;
    testworld::World world_;
};

TEST_F(KeysOnScreens, EachKeyTapsWhatItMeansThere) {
    struct Case {
        At at;
        HostKey key;
        const char* then;  // the screen the key leads to
    };
    const Case cases[] = {
        {At::Note, HostKey::Escape, "Menu"},     {At::Note, HostKey::Enter, "Menu"},
        {At::Note, HostKey::Space, "Menu"},      {At::Note, HostKey::Start, "Menu"},
        {At::Menu, HostKey::Escape, "Option"},   {At::Menu, HostKey::Enter, "Game/3"},
        {At::Menu, HostKey::Space, "Game/3"},    {At::Menu, HostKey::N, "Game/3"},
        {At::Menu, HostKey::Start, "Game/3"},    {At::MenuPage2, HostKey::N, "Game/3"},
        {At::Options, HostKey::Escape, "Menu"},  {At::Options, HostKey::Enter, "Menu"},
        {At::Options, HostKey::Start, "Menu"},   {At::Credits, HostKey::Escape, "Option"},
        {At::Credits, HostKey::Space, "Option"}, {At::Round, HostKey::Escape, "Pause"},
        {At::Round, HostKey::Start, "Pause"},    {At::Pause, HostKey::Escape, "Game/3"},
        {At::Pause, HostKey::Enter, "Game/3"},   {At::Pause, HostKey::Start, "Game/3"},
        {At::GameOver, HostKey::Escape, "Menu"}, {At::GameOver, HostKey::Enter, "Menu"},
        {At::GameOver, HostKey::Start, "Menu"},  {At::GameOver, HostKey::N, "Game/3"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(kAtNames[static_cast<int>(c.at)]) + ", key " +
                     std::to_string(static_cast<int>(c.key)));
        ASSERT_NO_FATAL_FAILURE(reach(c.at));
        keys_.press(c.key);
        EXPECT_TRUE(runUntil(c.then));
        if (c.at == At::GameOver && c.key == HostKey::N) {
            // A new game goes by the menu, whatever page it showed, as a player would.
            EXPECT_NE(std::find(seen_.begin(), seen_.end(), "Menu"), seen_.end())
                << ::testing::PrintToString(seen_);
        }
    }
}

TEST_F(KeysOnScreens, KeysThatMeanNothingChangeNothing) {
    using K = HostKey;
    struct Case {
        At at;
        std::vector<HostKey> keys;
    };
    const Case cases[] = {
        {At::Note, {K::N, K::Up, K::Down, K::Left, K::Right}},
        {At::Menu, {K::Up, K::Down, K::Left, K::Right}},
        {At::Options, {K::N, K::Up, K::Left}},
        {At::Credits, {K::N, K::Down, K::Right}},
        {At::Round, {K::N}},
        {At::Pause, {K::N, K::Up, K::Down, K::Left, K::Right}},
        {At::WinBanner, {K::Escape, K::Start, K::N}},
        {At::LoseBanner, {K::Escape, K::Start, K::N}},
        {At::GameOver, {K::Up, K::Down, K::Left, K::Right}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(kAtNames[static_cast<int>(c.at)]);
        ASSERT_NO_FATAL_FAILURE(reach(c.at));
        const std::string before = topScreen();
        seen_.clear();
        for (const HostKey key : c.keys) {
            keys_.press(key);
            run(8);
        }
        // A banner goes on to the next screen by itself, in its own time.
        run(c.at == At::WinBanner || c.at == At::LoseBanner ? 0 : 60);
        EXPECT_EQ(std::set<std::string>(seen_.begin(), seen_.end()), std::set<std::string>{before});
    }
}

}  // namespace
