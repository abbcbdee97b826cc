// Shared by the dialog and game-over tests: the game fixture with a fresh in-memory settings store and the
// player's records loaded from it as the boot loads them, the font, the ad requests the screens make, the
// stack written out with the dialogs named, and the frame's pause button and the screens' buttons to tap.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "data/AdDB.h"
#include "data/GoldDB.h"
#include "data/PopDB.h"
#include "data/UserDB.h"
#include "engine/Backend.h"
#include "engine/SettingsStore.h"
#include "game/Game.h"
#include "game/GameKit.h"
#include "game/Gui.h"
#include "graphics/FontGL.h"
#include "graphics/GraphicsGL.h"
#include "platform/MusicControl.h"
#include "scene/PassageKit.h"
#include "scene/Scene.h"
#include "ui/Dialog.h"
#include "ui/Menu.h"
#include "ui/Option.h"
#include "ui/Over.h"
#include "ui/Pause.h"

namespace dialogkit {

using passagekit::Stack;

constexpr int kX = gamekit::kWidth / 2;
constexpr int kY = gamekit::kHeight / 2;

struct Point {
    float x;
    float y;
};

// The frame's pause button, and the dialogs' widgets by their offsets from the centre.
constexpr Point kPauseButton{kX + 253, kY - 414};
constexpr Point kSoundSwitch{kX, kY + 50};
constexpr Point kCloseButton{kX + 250, kY - 300};
constexpr Point kResumeButton{kX + 250, kY - 300};
constexpr Point kExitToMenu{kX - 250, kY - 300};
constexpr Point kOverExit{kX + 180, kY - 300};

// Long enough for any passage through the transition panel and the menu's loading screen.
constexpr int kPassage = 600;

// The stack as passagekit writes it, with the dialogs and the game-over screen named too.
inline Stack stack() {
    Stack names = passagekit::stack();
    for (size_t i = 0; i < Scene::layerList.size(); ++i) {
        LayerBase* const layer = Scene::layerList[i];
        const char* name = nullptr;
        if (dynamic_cast<Over*>(layer)) {
            name = "Over";
        } else if (dynamic_cast<Dialog*>(layer)) {
            name = "Dialog";
        } else if (dynamic_cast<Option*>(layer)) {
            name = "Option";
        } else if (dynamic_cast<Pause*>(layer)) {
            name = "Pause";
        }
        if (name != nullptr) {
            names[i] = std::string(name) + (layer->isDead() ? "+" : "");
        }
    }
    return names;
}

using passagekit::top;

struct AdRequest {
    AdDB::Request request;
    std::string unit;
    bool operator==(const AdRequest& o) const { return request == o.request && unit == o.unit; }
};

inline std::ostream& operator<<(std::ostream& out, const AdRequest& r) {
    const char* const names[] = {"show banner", "show insert", "close banner"};
    return out << names[static_cast<int>(r.request)] << (r.unit.empty() ? "" : " " + r.unit);
}

inline std::vector<AdRequest>& adRequests() {
    static std::vector<AdRequest> requests;
    return requests;
}

inline void recordAd(const AdDB::Request request, const std::string& unit) {
    adRequests().push_back({request, unit});
}

inline size_t closeBanners() {
    size_t count = 0;
    for (const AdRequest& r : adRequests()) {
        count += r.request == AdDB::Request::CloseBanner ? 1 : 0;
    }
    return count;
}

class DialogTest : public gamekit::GameTest {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(GameTest::SetUp());
        // A first launch: every record is missing from the store and is created with its defaults (the
        // high score's default is whatever is in memory: the world has cleared it).
        store_ = std::make_unique<engine::MemorySettingsStore>();
        engine::SettingsStore::install(store_.get());
        AdDB::bridge = &recordAd;
        adRequests().clear();
        AdDB::loadRMS();
        UserDB::loadRMS();
        GoldDB::loadRMS();
        PopDB::loadRMS();
        MusicControl::setSoundOpen(UserDB::isSound());
        font_ = std::make_unique<FontGL>("base/1000.omfd");
        GraphicsGL::setFont(font_.get());
    }

    void TearDown() override {
        // The glyph textures go while the GL context is still there.
        GraphicsGL::setFont(nullptr);
        font_.reset();
        GameTest::TearDown();
        engine::SettingsStore::install(nullptr);
        store_.reset();
    }

    void tapAt(const Point at) { tap(at.x, at.y); }

    // Frames until the stack is `expected`; the shapes it took on the way.
    std::vector<Stack> runTo(const Stack& expected, const int cap = kPassage) {
        std::vector<Stack> shapes{stack()};
        for (int i = 0; i < cap; ++i) {
            frame();
            if (stack() != shapes.back()) {
                shapes.push_back(stack());
            }
            if (stack() == expected) {
                return shapes;
            }
        }
        ADD_FAILURE() << "the stack never became " << ::testing::PrintToString(expected) << "; it went "
                      << ::testing::PrintToString(shapes);
        return shapes;
    }

    // The menu alone on the stack, settled.
    Menu* showMenu() {
        auto* const menu = new Menu;
        Scene::setLayer(menu);
        frame(2);
        return menu;
    }

    // A real round of `level` alone on the stack, past its first frame, with the loading step's events
    // (the score event carrying `score`) or with none at all.
    Game* showRound(const int level, const int score, const bool withEvents = true) {
        if (withEvents) {
            registerEvents(level, score);
        }
        auto* const round = new Game(level);
        Scene::setLayer(round);
        frame(2);
        return round;
    }

    // The lost round's banner plays, then the round hands over to the game-over screen.
    void loseRound(Game* const round) {
        round->starOver();
        runTo({"Over"});
    }

    // Opens the dialog of the screen with the frame's pause button and waits for the panel to go.
    void openWithPauseButton(const Stack& expected) {
        tapAt(kPauseButton);
        runTo(expected);
    }

    // For a person to look at.
    static void screenshot(const char* name) {
        const std::string shots = std::string(QUARVEL_BINARY_DIR) + "/screenshots";
        std::filesystem::create_directories(shots);
        Scene::draw();
        GraphicsGL::flush();
        EXPECT_TRUE(
            engine::writeScreenshot(shots + "/dialog-" + name + ".png", gamekit::kWidth, gamekit::kHeight));
    }

    std::unique_ptr<engine::MemorySettingsStore> store_;

private:
    std::unique_ptr<FontGL> font_;
};

}  // namespace dialogkit
