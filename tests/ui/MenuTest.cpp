// The main menu on the layer stack over the game's real resources: touch scripts over its arrows and game
// buttons (pages, the lamp, the sound, which page hears a touch), the start of level 1, and what it draws
// (the page number, every element where it stands, and a screenshot for a person to look at).
#include "ui/Menu.h"

#include <GLES2/gl2.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "data/Util.h"
#include "engine/Backend.h"
#include "game/EventControl.h"
#include "game/GameKit.h"
#include "game/ScoreEvent.h"
#include "game/WinEventPop.h"
#include "graphics/GraphicsGL.h"
#include "scene/AB.h"
#include "sprite/FSprite.h"
#include "sprite/SpriteList.h"
#include "support/ReadBack.h"
#include "support/SpritePlay.h"
#include "ui/GameButton.h"
#include "widgets/Box.h"
#include "widgets/Led.h"

namespace {

constexpr int kX = gamekit::kWidth / 2;
constexpr int kY = gamekit::kHeight / 2;

struct Point {
    float x;
    float y;
};

constexpr Point kLeft{kX - 250, kY - 280};
constexpr Point kRight{kX + 250, kY - 280};
constexpr Point kSlot1{kX - 150, kY + 100};
constexpr Point kSlot2{kX + 150, kY + 100};
constexpr Point kSlot3{kX - 150, kY - 100};
constexpr Point kSlot4{kX + 150, kY - 100};
// Between the four slots: on no button, arrow or frame button.
constexpr Point kNowhere{kX, kY};

// Long enough for the sound guard to let the next button sound through, and for any press to settle.
constexpr int kPause = 20;

enum class Kind { Down, Move, Up, Tap, Frames };

// One step of a script and what must hold right after it: the page shown (when not negative), whether the
// step lit the lamp (touches only), and the motions of the game buttons named by id.
struct Step {
    Kind kind;
    Point at;
    int page;
    bool lamp;
    std::vector<std::pair<int, const char*>> motions;
};

Step down(const Point at, const bool lamp, std::vector<std::pair<int, const char*>> motions = {}) {
    return {Kind::Down, at, -1, lamp, std::move(motions)};
}
Step move(const Point at, std::vector<std::pair<int, const char*>> motions = {}) {
    return {Kind::Move, at, -1, false, std::move(motions)};
}
Step up(const Point at, const int page, const bool lamp,
        std::vector<std::pair<int, const char*>> motions = {}) {
    return {Kind::Up, at, page, lamp, std::move(motions)};
}
Step tapAt(const Point at, const int page, const bool lamp,
           std::vector<std::pair<int, const char*>> motions = {}) {
    return {Kind::Tap, at, page, lamp, std::move(motions)};
}
Step pause() {
    return {Kind::Frames, {}, -1, false, {}};
}

struct Script {
    const char* name;
    std::vector<Step> steps;
    size_t sounds;
};

class MenuTest : public gamekit::GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        menu = new Menu;
        Scene::addLayer(menu);
        frame(2);
        clearSounds();
    }

    static FSprite* lampSprite() { return SpriteList::getMenuSprite("led"); }

    // The game buttons of every page shown so far, by id.
    void noteShown(std::map<int, GameButton*>& seen) const {
        for (GameButton* const b : menu->currentButtons()) {
            seen[b->getID()] = b;
        }
    }

    void play(const std::vector<Step>& steps) {
        std::map<int, GameButton*> seen;
        noteShown(seen);
        for (size_t i = 0; i < steps.size(); ++i) {
            const Step& s = steps[i];
            SCOPED_TRACE("step " + std::to_string(i));
            // Each touch starts with the lamp dark, so a lit lamp afterwards was lit by that touch.
            lampSprite()->setMotion("off");
            switch (s.kind) {
                case Kind::Down:
                    Scene::touchDown(s.at.x, s.at.y);
                    break;
                case Kind::Move:
                    Scene::touchMove(s.at.x, s.at.y);
                    break;
                case Kind::Up:
                    Scene::touchUp(s.at.x, s.at.y);
                    break;
                case Kind::Tap:
                    tap(s.at.x, s.at.y);
                    break;
                case Kind::Frames:
                    frame(kPause);
                    continue;
            }
            EXPECT_EQ(lampSprite()->getMotion(), s.lamp ? "on" : "off");
            if (s.page >= 0) {
                EXPECT_EQ(menu->getPage(), s.page);
            }
            noteShown(seen);
            for (const auto& [id, motion] : s.motions) {
                ASSERT_EQ(seen.count(id), 1u) << "game button " << id << " has not been shown";
                EXPECT_EQ(seen[id]->getSprite()->getMotion(), motion) << "game button " << id;
            }
            // Nothing in these scripts starts a round: the menu stays, alone and live, on the stack.
            ASSERT_EQ(Scene::layerList.size(), 1u);
            ASSERT_EQ(Scene::layerList.front(), menu);
            EXPECT_FALSE(menu->isDead());
        }
    }

    Menu* menu = nullptr;
};

TEST_F(MenuTest, TouchScriptsTurnPagesLightTheLampAndStartNothingButGameOne) {
    const Script scripts[] = {
        {"the left arrow on page 1 keeps it there and still lights the lamp; the press below lets go",
         {down(kSlot1, true, {{1, "down"}}), up(kLeft, 0, true, {{1, "up"}}), pause(), tapAt(kLeft, 0, true)},
         2},
        {"the right arrow turns to page 2 and stops there; the left one comes back",
         {tapAt(kRight, 1, true), pause(), tapAt(kRight, 1, true), pause(), tapAt(kLeft, 0, true), pause(),
          tapAt(kLeft, 0, true)},
         4},
        {"game buttons 2 to 4 press down, light the lamp, sound at the lift and start nothing",
         {down(kSlot2, true, {{2, "down"}, {1, "up"}}), up(kSlot2, 0, false, {{2, "up"}}), pause(),
          down(kSlot3, true, {{3, "down"}}), up(kSlot3, 0, false, {{3, "up"}}), pause(),
          down(kSlot4, true, {{4, "down"}}), up(kSlot4, 0, false, {{4, "up"}})},
         3},
        {"a press lifted elsewhere lets go silently; lifted over another game, that one sounds",
         {down(kSlot1, true, {{1, "down"}}), move(kNowhere, {{1, "down"}}),
          up(kNowhere, 0, false, {{1, "up"}}), down(kSlot2, true, {{2, "down"}}), move(kLeft),
          up(kSlot3, 0, false, {{2, "up"}, {3, "up"}})},
         1},
        {"on page 2 the first two slots hold games 5 and 6, which start nothing; the others are empty",
         {tapAt(kRight, 1, true), pause(), down(kSlot1, true, {{5, "down"}, {1, "up"}}),
          up(kSlot1, 1, false, {{5, "up"}}), pause(), down(kSlot2, true, {{6, "down"}}),
          up(kSlot2, 1, false, {{6, "up"}}), pause(), tapAt(kSlot3, 1, false), tapAt(kSlot4, 1, false)},
         3},
        {"the lift that turns a page goes on to the new page's buttons, not the old one's",
         {down(kSlot1, true, {{1, "down"}}), up(kRight, 1, true, {{1, "down"}}), pause(),
          down(kSlot2, true, {{6, "down"}, {2, "up"}}), up(kLeft, 0, true, {{1, "up"}, {6, "down"}})},
         2},
    };
    for (const Script& script : scripts) {
        SCOPED_TRACE(script.name);
        ASSERT_NO_FATAL_FAILURE(startCase());
        play(script.steps);
        const std::vector<std::string> sounds = soundsPlayed();
        EXPECT_EQ(sounds.size(), script.sounds);
        for (const std::string& name : sounds) {
            EXPECT_EQ(name, "button.mp3");
        }
    }
}

TEST_F(MenuTest, GameOneStartsTheTransitionToLevelOneInPlaceOfTheMenu) {
    Scene::touchDown(kSlot1.x, kSlot1.y);
    EXPECT_EQ(menu->currentButtons().front()->getSprite()->getMotion(), "down");
    EXPECT_EQ(lampSprite()->getMotion(), "on");
    EXPECT_TRUE(soundsPlayed().empty());
    EXPECT_EQ(Scene::layerList.size(), 1u);

    Scene::touchUp(kSlot1.x, kSlot1.y);
    EXPECT_EQ(soundsPlayed(), std::vector<std::string>{"button.mp3"});
    EXPECT_EQ(menu->currentButtons().front()->getSprite()->getMotion(), "up");
    // The panel replaces the whole stack and freezes it: the menu is marked dead, still there to be shown
    // under the closing panel.
    ASSERT_EQ(Scene::layerList.size(), 2u);
    EXPECT_EQ(Scene::layerList[0], menu);
    EXPECT_TRUE(menu->isDead());
    EXPECT_EQ(Scene::layerList[1]->getType(), AB::TYPE);
    EXPECT_TRUE(Scene::isPause);

    // The passage runs on to the loading screen of level 1 with nothing carried over, which registers the
    // level's events once the panel has gone; the menu is gone by then.
    int frames = 0;
    while (EventControl::getEvent(ScoreEvent::TYPE) == nullptr && frames < 600) {
        frame();
        ++frames;
    }
    ASSERT_NE(EventControl::getEvent(ScoreEvent::TYPE), nullptr);
    EXPECT_EQ(scoreEvent()->getScore(), 0);
    const auto* const win = static_cast<WinEventPop*>(EventControl::getEvent(WinEventPop::TYPE));
    ASSERT_NE(win, nullptr);
    EXPECT_EQ(win->getTarget(), WinEventPop::getTarget(1));
    ASSERT_EQ(Scene::layerList.size(), 1u);
    EXPECT_NE(Scene::layerList[0]->getType(), Menu::TYPE);
    EXPECT_EQ(Scene::getLayer(Menu::TYPE), nullptr);
}

// What the menu draws, read back from the surface.
class MenuDrawTest : public MenuTest {
protected:
    struct Area {
        int left;
        int bottom;
        int width;
        int height;
    };

    static std::vector<unsigned char> read(const Area a) {
        return readback::area(a.left, a.bottom, a.width, a.height);
    }

    // The menu's frame drawn alone, as it is under the menu.
    void drawFrameAlone() {
        spriteplay::clear();
        LayerBase* const box = menu->getChild(Box::TYPE);
        ASSERT_NE(box, nullptr);
        box->draw();
    }

    void drawMenu() {
        spriteplay::clear();
        Scene::draw();
    }

    // The page number stands alone between the arrows, below the lowest buttons.
    static constexpr Area kPageArea{kX - 90, kY - 280 - 40, 180, 80};
};

TEST_F(MenuDrawTest, ThePageNumberReadsPageOverPages) {
    const std::vector<TextureGL*> strip = SpriteList::getMenuTexList("num1", 17);
    const auto expected = [&](const char* text) {
        drawFrameAlone();
        Util::drawNumber(strip, text, 1.0f, 1.0f, kX, kY - 280, GraphicsGL::CENTER, -6);
        return read(kPageArea);
    };
    const auto shown = [&] {
        drawMenu();
        return read(kPageArea);
    };
    const std::vector<unsigned char> first = expected("1/2");
    const std::vector<unsigned char> second = expected("2/2");
    ASSERT_GT(readback::differing(first, second), 50u);

    struct Case {
        Point arrow;
        const std::vector<unsigned char>* picture;
    };
    EXPECT_EQ(readback::differing(shown(), first), 0u) << "before any touch";
    for (const Case c : {Case{kLeft, &first}, {kRight, &second}, {kRight, &second}, {kLeft, &first}}) {
        tap(c.arrow.x, c.arrow.y);
        frame(kPause);
        EXPECT_EQ(readback::differing(shown(), *c.picture), 0u) << "after a tap at x " << c.arrow.x;
    }
}

TEST_F(MenuDrawTest, EveryElementIsDrawnWhereItStandsAndEmptySlotsShowTheFrame) {
    struct Element {
        const char* name;
        Area area;
        bool page1;
        bool page2;
    };
    const Element elements[] = {
        {"title", {kX - 100, kY + 240, 200, 40}, true, true},
        {"coin box", {kX - 260, kY + 350, 40, 20}, true, true},
        {"left arrow", {kX - 270, kY - 300, 40, 40}, true, true},
        {"right arrow", {kX + 230, kY - 300, 40, 40}, true, true},
        {"slot 1", {kX - 200, kY + 60, 100, 80}, true, true},
        {"slot 2", {kX + 100, kY + 60, 100, 80}, true, true},
        {"slot 3", {kX - 200, kY - 140, 100, 80}, true, false},
        {"slot 4", {kX + 100, kY - 140, 100, 80}, true, false},
    };
    for (const int page : {0, 1}) {
        if (page == 1) {
            tap(kRight.x, kRight.y);
        }
        frame(kPause);
        for (const Element& e : elements) {
            SCOPED_TRACE(std::string(e.name) + " on page " + std::to_string(page + 1));
            drawFrameAlone();
            const std::vector<unsigned char> frameAlone = read(e.area);
            drawMenu();
            const size_t changed = readback::differing(read(e.area), frameAlone);
            if (page == 0 ? e.page1 : e.page2) {
                EXPECT_GT(changed, static_cast<size_t>(e.area.width * e.area.height / 4));
            } else {
                EXPECT_EQ(changed, 0u);
            }
        }
    }
}

// Written for a person to look at.
TEST_F(MenuDrawTest, Screenshot) {
    Scene::touchDown(kSlot2.x, kSlot2.y);
    frame(3);
    const std::string shots = std::string(QUARVEL_BINARY_DIR) + "/screenshots";
    std::filesystem::create_directories(shots);
    GraphicsGL::flush();
    EXPECT_TRUE(engine::writeScreenshot(shots + "/menu.png", gamekit::kWidth, gamekit::kHeight));
}

}  // namespace
