// The transition panel and the two loading screens between rounds, on whole frames of the virtual clock:
// what the panel freezes and swaps, which update each loading step falls on, and what the level loader
// draws.
#include "scene/AB.h"

#include <gtest/gtest.h>

#include <GLES2/gl2.h>

#include <string>
#include <vector>

#include "app/LoadGame.h"
#include "app/LoadMenu1.h"
#include "data/Util.h"
#include "game/Board.h"
#include "game/EventControl.h"
#include "game/Game.h"
#include "game/GameControl.h"
#include "game/ObjControl.h"
#include "game/Slot.h"
#include "graphics/GraphicsGL.h"
#include "graphics/TextureGL.h"
#include "scene/PassageKit.h"
#include "scene/Scene.h"
#include "sprite/SpriteList.h"
#include "support/SpritePlay.h"
#include "ui/Pause.h"

namespace {

using passagekit::Stack;
using passagekit::stack;

// A dialog as the stack sees it, of the pause's type: it counts what it is asked to do.
class Dialog : public LayerBase {
public:
    // None of the classes that nameOf() knows, so the stack shows it as "type" and this number.
    int getType() override { return Pause::TYPE; }
    void init() override { ++inits; }
    void draw() override { ++draws; }
    void updata(int) override { ++updates; }
    // Down and up both count, so one tap on the dialog adds 2.
    void touchDown(float, float) override { ++touches; }
    void touchUp(float, float) override { ++touches; }

    int inits = 0;
    int draws = 0;
    int updates = 0;
    int touches = 0;
};

class Transition : public gamekit::GameTest {
protected:
    std::vector<Stack> runUntil(const Stack& expected, const int cap) {
        return passagekit::runUntil([this] { frame(); }, passagekit::is(expected), cap);
    }

    // One update of the stack with a look at it before the frame is drawn.
    void update(const std::function<void()>& look) {
        // The look has to come between update and draw: a new flash is recognised by its first
        // frame, and the draw would already move it on.
        Scene::updata(0);
        look();
        Scene::draw();
        backend().clock().advanceFrame();
    }

    // What a finished round leaves behind for the next loading screen.
    static void leaveARound() {
        for (int i = 0; i < 3; ++i) {
            ObjControl::buildGameObj(new Slot(1));
        }
        // Neither the level nor the score is one that the tests load afterwards, so a leftover
        // would show up as a wrong value.
        registerEvents(7, 12345);
        // None of these equals the box the loader sets. Without this the second level would find
        // the first one's box still in place and report the step too early.
        GameControl::setBox(1, 2, 3, 4, 5);
    }

    // True only in the span between the clearing and the next round's events, so callers note the
    // first update at which it holds.
    static bool roundCleared() {
        return ObjControl::getList().empty() && EventControl::getEventList().empty();
    }
};

TEST_F(Transition, APanelWithNothingToAddPlaysOverADialogAndLeavesItAsItWas) {
    auto* const dialog = new Dialog;
    Scene::setLayer(dialog);
    frame();
    // The lengths are measured from the sprite, so the frame numbers below follow the animation.
    FSprite* const panel = SpriteList::getPanelSprite("panel2");
    const int show = spriteplay::length(panel, "show");
    const int close = spriteplay::length(panel, "close");
    ASSERT_GT(show, 1);
    ASSERT_GT(close, 1);

    Scene::addLayer(new AB(nullptr));
    EXPECT_TRUE(Scene::isPause) << "frozen from the panel's construction";
    // Taken after the freeze has begun, as the base for the check that the dialog stands still.
    const int updatesBefore = dialog->updates;
    std::vector<Stack> perFrame;
    std::vector<Stack> expected;
    // The swap replaces the last picture of "show" with the first of "close".
    const int swapAt = show;
    // With a "show" of 10 and a "close" of 8 frames, the stack is frozen after frames 1 to 9,
    // running after 10 to 16 with the panel on it, holds the dead panel after 17 and is rid of it
    // after 18.
    const int goneAt = show + close;
    for (int f = 1; f <= goneAt; ++f) {
        // Every frame a tap, which the panel on top swallows, dead or alive.
        tap(320, 480);
        frame();
        perFrame.push_back(stack());
        const std::string dialogName = "type " + std::to_string(Pause::TYPE);
        if (f < swapAt) {
            expected.push_back({dialogName, "AB", "frozen"});
        } else if (f < goneAt - 1) {
            expected.push_back({dialogName, "AB"});
        } else if (f == goneAt - 1) {
            expected.push_back({dialogName, "AB+"});
        } else {
            expected.push_back({dialogName});
        }
        // Under the panel the dialog is drawn every frame and updated only once the panel has gone.
        EXPECT_EQ(dialog->draws, 1 + f);
        // From the swap on the stack is no longer frozen, but the update walk still does not get
        // past the panel. The dialog's next update falls in the very call that removes it.
        EXPECT_EQ(dialog->updates, updatesBefore + (f == goneAt ? 1 : 0)) << "frame " << f;
    }
    EXPECT_EQ(perFrame, expected);
    // Even the last frame's tap misses the dialog, because it comes before the update that takes
    // the dead panel away.
    EXPECT_EQ(dialog->touches, 0);
    // Being uncovered is no new start: the dialog is not initialised a second time.
    EXPECT_EQ(dialog->inits, 1);
    EXPECT_FALSE(dialog->isDead());

    tap(320, 480);
    EXPECT_EQ(dialog->touches, 2);
}

TEST_F(Transition, TheLevelLoaderRunsItsStepsOnTheirUpdatesAndStartsAFreshRound) {
    struct Case {
        int level;
        int carried;
    };
    // The second level and score differ from the first, so a fixed value in the loader could not
    // pass both.
    for (const Case c : {Case{1, 0}, Case{3, 2500}}) {
        SCOPED_TRACE("level " + std::to_string(c.level));
        Scene::reset();
        leaveARound();
        Scene::setLayer(new LoadGame(c.level, c.carried));

        int clearedAt = 0;
        int boxAt = 0;
        int eventsAt = 0;
        int passageAt = 0;
        std::vector<int> flashes;
        // Each variable keeps the first update at which its step was seen; 0 means not yet.
        for (int u = 1; u <= 51; ++u) {
            update([&] {
                if (roundCleared() && clearedAt == 0) {
                    clearedAt = u;
                }
                if (GameControl::BOX_UP == 30 && GameControl::BOX_DOWN == 930 &&
                    GameControl::BOX_LEFT == 40 && GameControl::BOX_RIGHT == 600 &&
                    GameControl::GROUND == 160 && boxAt == 0) {
                    boxAt = u;
                }
                // The old round's events are still registered until the clearing, so a filled list
                // counts only after that.
                if (!EventControl::getEventList().empty() && clearedAt != 0 && eventsAt == 0) {
                    eventsAt = u;
                    EXPECT_EQ(passagekit::eventTypes(),
                              (std::vector<int>{WinEventPop::TYPE, OverEventPop::TYPE, ScoreEvent::TYPE,
                                                TipsEvent::TYPE}));
                    EXPECT_EQ(scoreEvent()->getScore(), c.carried);
                }
                if (passagekit::flashStarted()) {
                    flashes.push_back(u);
                }
                if (passagekit::top<AB>() != nullptr && passageAt == 0) {
                    passageAt = u;
                }
            });
        }
        // The steps in order: update 6 clears the old round and flashes, 11 sets the box, 31
        // registers the events, 41 flashes again and 51 opens the passage.
        EXPECT_EQ(clearedAt, 6);
        EXPECT_EQ(boxAt, 11);
        EXPECT_EQ(eventsAt, 31);
        EXPECT_EQ(flashes, (std::vector<int>{6, 41}));
        EXPECT_EQ(passageAt, 51);
        EXPECT_TRUE(ObjControl::getList().empty()) << "the board is dealt only when the round comes in";

        // The dead loader stays below while the stack is frozen and is still there when the round
        // comes in; it goes with the first update after the freeze.
        EXPECT_EQ(runUntil({"Game"}, 200), (std::vector<Stack>{{"LoadGame+", "AB", "frozen"},
                                                               {"LoadGame+", "Game", "AB"},
                                                               {"Game", "AB"},
                                                               {"Game", "AB+"},
                                                               {"Game"}}));
        // The count of 180 objects also proves that the three slots left behind are gone.
        passagekit::expectFreshRound(c.level, c.carried);
    }
}

TEST_F(Transition, TheLevelLoaderShowsTheLevelNumber) {
    constexpr int kWidth = 640;
    constexpr int kHeight = 960;
    // The label ends at the centre + 30; the number starts 10 further right, 12 lower.
    const std::vector<TextureGL*> strip = SpriteList::getLoadTexList("num1", 17);
    ASSERT_EQ(strip.size(), 17u);
    const int digitW = strip[1]->getWidth();
    const int digitH = strip[1]->getHeight();
    ASSERT_GT(digitW, 0);
    struct Area {
        int x, y, w, h;
    };
    // The number is drawn from (360, 508), so this area starts 5 to the left of it and 8 below.
    // The label's area ends at x = 350 and this one starts at 355, so neither picks up the other's
    // pixels.
    const Area digits{kWidth / 2 + 35, kHeight / 2 + 20, 3 * digitW, digitH + 20};
    const Area label{0, kHeight / 2 + 30, kWidth / 2 + 30, 100};

    auto read = [](const Area a) {
        std::vector<unsigned char> pixels(static_cast<size_t>(a.w) * a.h * 4);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        // Flushed before the read, so that the pixels hold what has been drawn so far.
        GraphicsGL::flush();
        glReadPixels(a.x, a.y, a.w, a.h, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        return pixels;
    };
    auto inked = [](const std::vector<unsigned char>& pixels) {
        for (size_t i = 0; i < pixels.size(); i += 4) {
            // A colour channel must exceed 40 of 255, so black and nearly black count as empty;
            // alpha plays no part.
            if (pixels[i] > 40 || pixels[i + 1] > 40 || pixels[i + 2] > 40) {
                return true;
            }
        }
        return false;
    };
    // The loader alone, on black, without the frame behind it.
    auto drawLoader = [](const int level) {
        // The reset deletes the loader of the previous call. The new one is drawn directly and
        // gets no update, so both levels are compared at the same point of their run.
        Scene::reset();
        auto* const loader = new LoadGame(level, 0);
        Scene::setLayer(loader);
        spriteplay::clear();
        loader->draw();
    };
    // The digit alone, where the loader puts the number.
    auto drawDigit = [&](const int digit) {
        spriteplay::clear();
        Util::drawNumber(strip, std::to_string(digit), 1.0f, 1.0f, kWidth / 2 + 40, kHeight / 2 + 28,
                         GraphicsGL::BOTTOM_LEFT, -5);
    };

    drawLoader(1);
    // Read before the next draw, which clears the picture.
    const auto one = read(digits);
    const auto oneLabel = read(label);
    drawLoader(2);
    const auto two = read(digits);
    const auto twoLabel = read(label);
    drawDigit(1);
    const auto digitOne = read(digits);

    // Without these two checks, blank areas would pass the comparison of the labels below.
    EXPECT_TRUE(inked(one));
    EXPECT_TRUE(inked(oneLabel));
    EXPECT_NE(one, two) << "the number follows the level";
    EXPECT_EQ(oneLabel, twoLabel) << "the label does not";
    EXPECT_EQ(one, digitOne) << "level 1 shows the digit 1 where the number goes";
}

TEST_F(Transition, TheMenuLoaderClearsTheLeftRoundAtItsThirdUpdate) {
    registerEvents(1, 0);
    Scene::setLayer(new Game(1));
    frame(3);
    const size_t objects = ObjControl::getList().size();
    // 90 cells and 90 blocks: the round must really have been dealt, or there would be nothing to
    // clear.
    ASSERT_EQ(objects, 180u);

    // As the pause dialog's way out does: the round is replaced by the menu loader.
    Scene::setLayer(new AB(new LoadMenu1(1)));
    // Stops while the dead panel still covers the loader. The next update removes the panel and is
    // the loader's first, so the count below starts at 1.
    EXPECT_EQ(runUntil({"LoadMenu1", "AB+"}, 200), (std::vector<Stack>{{"Game+", "AB", "frozen"},
                                                                       {"Game+", "LoadMenu1", "AB"},
                                                                       {"LoadMenu1", "AB"},
                                                                       {"LoadMenu1", "AB+"}}));
    // The round's layers are gone; its objects and events wait for the loader.
    EXPECT_EQ(Scene::getLayer(Board::TYPE), nullptr);
    EXPECT_EQ(ObjControl::getList().size(), objects);
    EXPECT_EQ(EventControl::getEventList().size(), 4u);

    int clearedAt = 0;
    int menuAt = 0;
    std::vector<int> flashes;
    for (int u = 1; u <= 21; ++u) {
        update([&] {
            if (roundCleared() && clearedAt == 0) {
                clearedAt = u;
            }
            if (passagekit::flashStarted()) {
                flashes.push_back(u);
            }
            // The old panel is already gone when the first look is taken, so a panel on top here
            // is the one that leads to the menu.
            if (passagekit::top<AB>() != nullptr && menuAt == 0) {
                menuAt = u;
            }
        });
    }
    // The clearing and the first flash share update 3; the second flash comes at 17 and the
    // passage to the menu opens at 21.
    EXPECT_EQ(clearedAt, 3);
    EXPECT_EQ(flashes, (std::vector<int>{3, 17}));
    EXPECT_EQ(menuAt, 21);
    EXPECT_EQ(runUntil({"Menu"}, 200), (std::vector<Stack>{{"LoadMenu1+", "AB", "frozen"},
                                                           {"LoadMenu1+", "Menu", "AB"},
                                                           {"Menu", "AB"},
                                                           {"Menu", "AB+"},
                                                           {"Menu"}}));
}

}  // namespace
