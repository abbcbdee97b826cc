// The on/off switch over the game's real "music" sprite: touch scripts with the state shown, every
// notification and the state it saw, and the sounds; what it draws in each state; and that it works on
// the catalogue's sprite without owning it.
#include <gtest/gtest.h>

#include <GLES2/gl2.h>

#include <memory>
#include <string>
#include <vector>

#include "graphics/GraphicsGL.h"
#include "sprite/FSprite.h"
#include "sprite/FSpriteSoul.h"
#include "sprite/SpriteList.h"
#include "support/ReadBack.h"
#include "support/SpritePlay.h"
#include "ui/WidgetKit.h"
#include "widgets/OuiToggleButton.h"

using namespace widgetkit;

namespace {

// Checks a switch that reports its current state at a touch-down over it, and flips and reports
// the new state at a lift over it. The scripts go through play while a Recorder notes the motion
// and the selected state at each notification. The switch animates the catalogue's own sprite, so
// its motion outlasts any one switch and is set afresh when the next is created. The drawing test
// relies on that too, comparing whole screens with faces drawn straight from the catalogue.
class OuiToggleButtonTest : public WidgetTest {
protected:
    // `select` chooses the starting motion, "yes" for true and "no" for false. Switches made here
    // share one sprite, so two alive at once would change each other's motion.
    static std::unique_ptr<OuiToggleButton> makeSwitch(const bool select) {
        auto toggle = std::make_unique<OuiToggleButton>(SpriteList::getButtonSprite("music"), select);
        toggle->setX(kAt.x);
        toggle->setY(kAt.y);
        return toggle;
    }

    // Reads the whole surface as four bytes a pixel, so two results can be compared exactly.
    // glReadPixels starts with the bottom row, which doesn't matter while both sides of a
    // comparison come from here.
    static std::vector<unsigned char> screen() {
        std::vector<unsigned char> pixels(static_cast<size_t>(kWidth) * kHeight * 4);
        // Packs rows without padding, whatever was set before; padded rows could need more room
        // than the vector has.
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        // Drawing still pending has to reach the surface before it is read.
        GraphicsGL::flush();
        glReadPixels(0, 0, kWidth, kHeight, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        return pixels;
    }
};

struct SwitchCase {
    const char* name;
    bool select;
    bool listener;
    std::vector<Step> steps;
    // The state each notification saw, in order.
    std::vector<bool> heard;
    size_t sounds;
    // The starting state flipped once for each lift over the switch: two taps from true end at
    // true again.
    bool selectAfter;
};

}  // namespace

TEST_F(OuiToggleButtonTest, TouchScriptsFlipTheSwitchOnlyWhenLiftedOverIt) {
    // A full tap from on is heard as {true, false}: the touch-down reports the old state, the lift
    // the new one. A touch that slides on has no touch-down to report, so only {false} is heard.
    // In that script five updates bring the counter to 5, a move still outside leaves it there,
    // and the move onto the switch restarts the motion at 0.
    const SwitchCase cases[] = {
        {"created on, one tap: told on at the touch-down and off at the lift",
         true,
         true,
         {frames(0, "yes"), down(kAt, true, "yes"), up(kAt, true, "no"), frames(kSettle, "no")},
         {true, false},
         1,
         false},
        {"created off, one tap turns it on",
         false,
         true,
         {frames(0, "no"), down(kEdge, true, "no"), up(kAt, true, "yes")},
         {false, true},
         1,
         true},
        {"two taps come back to the start with four notifications",
         true,
         true,
         {down(kAt, true, "yes"), up(kAt, true, "no"), frames(kSettle, "no"), down(kAt, true, "no"),
          up(kAt, true, "yes")},
         {true, false, false, true},
         2,
         true},
        {"sliding onto it and lifting flips it with one notification",
         true,
         true,
         {down(kOff, false, "yes"), frames(5, "yes", 5), move(kOff, false, "yes", 5),
          move(kEdge, false, "yes", 0), frames(2, "yes", 2), up(kAt, true, "no")},
         {false},
         1,
         false},
        {"sliding off and lifting outside keeps the state: only the touch-down is heard",
         true,
         true,
         {down(kAt, true, "yes"), move(kOff, false, "yes"), up(kOff, false, "yes"), frames(kSettle, "yes")},
         {true},
         0,
         true},
        {"a touch-down restarts the current state's motion",
         false,
         true,
         {frames(4, "no", 4), down(kAt, true, "no"), frames(0, "no", 0)},
         {false},
         0,
         false},
        {"a hidden switch ignores every touch and is not updated",
         true,
         true,
         {hide("yes"), frames(3, "yes", 0), down(kAt, false, "yes"), move(kAt, false, "yes"),
          up(kAt, false, "yes"), frames(kSettle, "yes", 0), show(), frames(2, "yes", 2)},
         {},
         0,
         true},
        {"a switch without a listener still flips and sounds",
         true,
         false,
         {down(kAt, true, "yes"), up(kAt, true, "no")},
         {},
         1,
         false},
    };
    for (const SwitchCase& c : cases) {
        SCOPED_TRACE(c.name);
        backend().audio().clear();
        MusicControl::reset();
        // The sprite still has the motion the last case left, so creation must set it: the
        // slide-on case ends on "no", and the next one expects "yes" at its first step.
        const std::unique_ptr<OuiToggleButton> toggle = makeSwitch(c.select);
        // The third argument gives the recorder the switch itself, so it can note the state at the
        // moment of each notification.
        Recorder recorder(*this, toggle->getSprite(), toggle.get());
        if (c.listener) {
            toggle->addListener(&recorder);
        }
        play(*toggle, c.steps);

        std::vector<bool> seen;
        for (const Heard& h : recorder.heard) {
            EXPECT_EQ(h.source, toggle.get());
            // Every notification finds the motion of the state it reports already chosen.
            EXPECT_EQ(h.motion, h.select ? "yes" : "no");
            seen.push_back(h.select);
        }
        // Comparing the whole list checks the number of notifications and their order as well as
        // the states.
        EXPECT_EQ(seen, c.heard);
        EXPECT_EQ(soundsPlayed(), std::vector<std::string>(c.sounds, "button.mp3"));
        EXPECT_EQ(toggle->isSelect(), c.selectAfter);
    }
}

TEST_F(OuiToggleButtonTest, TheLiftTellsTheListenerBeforeTheSoundIsAskedFor) {
    const std::unique_ptr<OuiToggleButton> toggle = makeSwitch(false);
    Recorder recorder(*this, toggle->getSprite(), toggle.get());
    toggle->addListener(&recorder);
    play(*toggle, {down(kAt, true, "no"), up(kAt, true, "yes")});
    // Must stop the test on a wrong count, since the next line reads the second entry: the first
    // belongs to the touch-down, the second to the lift.
    ASSERT_EQ(recorder.heard.size(), 2u);
    EXPECT_EQ(recorder.heard[1].soundsBefore, 0u);
    // The sound did follow, so the 0 above shows the order and not a missing sound. The push
    // button does it the other way round.
    EXPECT_EQ(soundsPlayed(), std::vector<std::string>{"button.mp3"});
}

TEST_F(OuiToggleButtonTest, DrawsTheFaceOfItsStateWhereItStandsAndNothingWhileHidden) {
    FSprite* const shared = SpriteList::getButtonSprite("music");
    // The two faces as the catalogue's sprite shows them at the switch's place.
    spriteplay::clear();
    spriteplay::drawAt(shared, "yes", 0, kAt.x, kAt.y);
    const std::vector<unsigned char> yes = screen();
    spriteplay::clear();
    spriteplay::drawAt(shared, "no", 0, kAt.x, kAt.y);
    const std::vector<unsigned char> no = screen();
    // If the two faces looked alike, the matches below would prove nothing.
    ASSERT_NE(yes, no);

    // Created only after both reference pictures, because drawing those leaves the shared sprite
    // on "no"; creation with true has to bring back "yes".
    const std::unique_ptr<OuiToggleButton> toggle = makeSwitch(true);
    spriteplay::clear();
    toggle->draw();
    EXPECT_EQ(screen(), yes);
    const readback::Rect ink = readback::inked(kWidth, kHeight);
    EXPECT_NEAR((ink.left + ink.right) / 2.0, kAt.x, 3) << ink;
    EXPECT_NEAR((ink.bottom + ink.top) / 2.0, kAt.y, 5) << ink;

    ASSERT_TRUE(toggle->touchDown(kAt.x, kAt.y));
    ASSERT_TRUE(toggle->touchUp(kAt.x, kAt.y));
    toggle->updata();
    spriteplay::clear();
    toggle->draw();
    EXPECT_EQ(screen(), no);

    toggle->setVisible(false);
    spriteplay::clear();
    toggle->draw();
    EXPECT_EQ(readback::inked(kWidth, kHeight), readback::Rect{});
}

TEST_F(OuiToggleButtonTest, WorksOnTheCatalogueSpriteWithoutOwningIt) {
    FSprite* const shared = SpriteList::getButtonSprite("music");
    FSpriteSoul* const soul = shared->getSpriteSoul();
    ASSERT_NE(soul, nullptr);
    const int references = soul->getReference();
    {
        // Drawn elsewhere first, as another screen might have left it.
        spriteplay::drawAt(shared, "yes", 0, 100, 100);
        OuiToggleButton toggle(shared, false);
        // Unlike the push button, which adds a reference of its own, the switch leaves the count
        // as it was.
        EXPECT_EQ(soul->getReference(), references);
        // The earlier drawing left "yes" on the sprite, so "no" here comes from the switch being
        // created off.
        EXPECT_EQ(shared->getMotion(), "no");
        // Hit where the switch stands, not where the shared sprite was last drawn.
        toggle.setX(kAt.x);
        toggle.setY(kAt.y);
        EXPECT_FALSE(toggle.touchDown(100, 100));
        EXPECT_TRUE(toggle.touchDown(kAt.x, kAt.y));
        EXPECT_TRUE(toggle.touchUp(kAt.x, kAt.y));
        // Read from the catalogue's sprite, not through the switch, which shows that the flip
        // happened on the shared object.
        EXPECT_EQ(shared->getMotion(), "yes");
    }
    // Still the catalogue's, and whole.
    EXPECT_EQ(SpriteList::getButtonSprite("music"), shared);
    // The switch is gone by now; a lower count would mean it had released a reference it never
    // took.
    EXPECT_EQ(soul->getReference(), references);
    spriteplay::clear();
    spriteplay::drawAt(shared, "no", 0, kAt.x, kAt.y);
    EXPECT_NE(readback::inked(kWidth, kHeight), readback::Rect{});
}
