// The push button over the game's real "close" sprite: touch scripts with the motions shown, the
// notifications and the sounds; the frames on which press and release hand over; what it draws; and that
// it animates a sprite of its own and gives its reference to the shared definition back.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "sprite/FSprite.h"
#include "sprite/FSpriteSoul.h"
#include "sprite/SpriteList.h"
#include "support/ReadBack.h"
#include "support/SpritePlay.h"
#include "ui/WidgetKit.h"
#include "widgets/OuiButton.h"
#include "widgets/OuiToggleButton.h"

using namespace widgetkit;

namespace {

// Runs scripted touches and updates against a push button and checks the motion after each step,
// then looks directly at pixels and reference counts where a script can't reach. The usual path is
// up, press, down, release and back to up: a touch-down starts press, updates carry it to down,
// and a lift over the button starts release and tells the listener. Sliding off a button that is
// down also starts release, but silently. The audio log and the sound guard outlive a single
// button, so the script loop resets them for each case.
class OuiButtonTest : public WidgetTest {
protected:
    // The button already stands at kAt, so steps aimed there hit it from the first touch. A
    // Recorder is built from this button's sprite, so it has to be created after the button.
    static std::unique_ptr<OuiButton> makeButton() {
        auto button = std::make_unique<OuiButton>(SpriteList::getButtonSprite("close"));
        button->setX(kAt.x);
        button->setY(kAt.y);
        return button;
    }
};

// One script with the totals expected at its end. Notifications and sounds are counted apart
// because they can differ: two lifts in quick succession give 2 notifications but 1 sound.
struct ButtonCase {
    const char* name;
    // When false the recorder is never attached, so `notifications` has to be 0 whatever the
    // script does.
    bool listener;
    std::vector<Step> steps;
    size_t notifications;
    size_t sounds;
};

}  // namespace

TEST_F(OuiButtonTest, TouchScriptsShowTheirMotionsAndFireOnlyWhenLiftedOverTheButton) {
    // Steps run in order on one button, so each expected motion depends on those before it. In the
    // restarted release, two updates bring the counter to 2, the second lift starts release over,
    // and frames(0, "release", 0) runs no update and so sees the counter back at 0.
    const ButtonCase cases[] = {
        {"a held tap presses, holds down, fires at the lift and settles on up",
         true,
         {frames(0, "up"), down(kAt, true, "press"), frames(1, "press"), frames(kSettle, "down"),
          move(kEdge, false, "down"), up(kAt, true, "release"), frames(kSettle, "up")},
         1,
         1},
        {"a quick tap fires during the press animation and goes straight to release",
         true,
         {down(kAt, true, "press"), up(kEdge, true, "release"), frames(kSettle, "up")},
         1,
         1},
        {"sliding onto the button and lifting fires without ever showing press",
         true,
         {down(kOff, false, "up"), move(kEdge, false, "up"), move(kAt, false, "up"), frames(5, "up"),
          up(kAt, true, "release"), frames(kSettle, "up")},
         1,
         1},
        {"sliding off a held button releases it and lifting outside does not fire",
         true,
         {down(kAt, true, "press"), frames(kSettle, "down"), move(kEdge, false, "down"),
          move(kOff, true, "release"), move(kOff, false, "release"), up(kOff, false, "release"),
          frames(kSettle, "up")},
         0,
         0},
        {"sliding off during the press changes nothing; it holds down after an outside lift",
         true,
         {down(kAt, true, "press"), frames(1, "press"), move(kOff, false, "press"), frames(1, "press"),
          up(kOff, false, "press"), frames(kSettle, "down"), frames(kSettle, "down")},
         0,
         0},
        {"a button left down by an outside lift fires at the next lift over it",
         true,
         {down(kAt, true, "press"), move(kOff, false, "press"), up(kOff, false, "press"),
          frames(kSettle, "down"), down(kOff, false, "down"), up(kAt, true, "release"),
          frames(kSettle, "up")},
         1,
         1},
        {"a button left down by an outside lift lets go when the next touch slides off it",
         true,
         {down(kAt, true, "press"), move(kOff, false, "press"), up(kOff, false, "press"),
          frames(kSettle, "down"), down(kOff, false, "down"), move(kOff, true, "release"),
          up(kOff, false, "release"), frames(kSettle, "up")},
         0,
         0},
        {"a lift over the button during release restarts release and fires again within the sound guard",
         true,
         {down(kAt, true, "press"), up(kAt, true, "release"), frames(2, "release", 2),
          up(kAt, true, "release"), frames(0, "release", 0), frames(kSettle, "up")},
         2,
         1},
        {"a hidden button ignores every touch",
         true,
         {hide("up"), down(kAt, false, "up"), move(kOff, false, "up"), up(kAt, false, "up"),
          frames(kSettle, "up")},
         0,
         0},
        {"a hidden button is not updated: its press resumes only when shown",
         true,
         {down(kAt, true, "press"), frames(1, "press", 1), hide(), frames(kSettle, "press", 1),
          up(kAt, false, "press"), show(), frames(kSettle, "down")},
         0,
         0},
        {"a button without a listener still animates and sounds",
         false,
         {down(kAt, true, "press"), frames(kSettle, "down"), up(kAt, true, "release"), frames(kSettle, "up")},
         0,
         1},
    };
    for (const ButtonCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Without this, sounds from earlier cases would be counted here, and a guard still closed
        // from the last tap could swallow this case's sound.
        backend().audio().clear();
        MusicControl::reset();
        // A new button for each case, since some scripts end on "down" while others expect to
        // begin on "up".
        const std::unique_ptr<OuiButton> button = makeButton();
        Recorder recorder(*this, button->getSprite());
        if (c.listener) {
            button->addListener(&recorder);
        }
        play(*button, c.steps);

        EXPECT_EQ(recorder.heard.size(), c.notifications);
        for (const Heard& h : recorder.heard) {
            EXPECT_EQ(h.source, button.get());
            // Told at the lift, with release chosen but not yet shown, after the sound was asked for.
            EXPECT_EQ(h.motion, "release");
            // At least one rather than exactly one per notification: for the repeated lift the
            // guard adds no second sound, so the count is still 1 when the listener is told again.
            EXPECT_GE(h.soundsBefore, 1u);
        }
        // The parentheses pick the constructor that repeats a value: 2 would mean two entries of
        // the same name, and 0 gives an empty list.
        EXPECT_EQ(soundsPlayed(), std::vector<std::string>(c.sounds, "button.mp3"));
    }
}

// Builds a script of single updates from the measured lengths. For a press of 5 frames the
// touch-down shows counter 0, three updates show 1, 2 and 3, and the fourth update shows "down" at
// 0, so counter 4 is never seen under "press".
TEST_F(OuiButtonTest, PressTurnsToDownAndReleaseToUpOnTheUpdateThatReachesTheirLastFrame) {
    // The lengths come from the sprite itself: a motion of n frames is over at counter n - 1.
    FSprite probe(SpriteList::getButtonSprite("close")->getSpriteSoul());
    const int press = spriteplay::length(&probe, "press");
    const int release = spriteplay::length(&probe, "release");
    // With only 2 frames the loops below would add no steps, and the counters between start and
    // end would go unchecked.
    ASSERT_GT(press, 2);
    ASSERT_GT(release, 2);

    const std::unique_ptr<OuiButton> button = makeButton();
    std::vector<Step> steps = {down(kAt, true, "press")};
    for (int i = 1; i < press - 1; ++i) {
        steps.push_back(frames(1, "press", i));
    }
    // The update that ends press also starts down from 0; it doesn't leave the last press frame
    // standing for one more step.
    steps.push_back(frames(1, "down", 0));
    steps.push_back(frames(3, "down"));
    steps.push_back(up(kAt, true, "release"));
    for (int i = 1; i < release - 1; ++i) {
        steps.push_back(frames(1, "release", i));
    }
    steps.push_back(frames(1, "up", 0));
    // Up began at 0 in the step before, so three more updates must bring its counter to exactly 3.
    steps.push_back(frames(3, "up", 3));
    play(*button, steps);
}

TEST_F(OuiButtonTest, DrawsItsFaceWhereItStandsAndNothingWhileHidden) {
    const std::unique_ptr<OuiButton> button = makeButton();
    // Two places, so a button drawn at a fixed spot would fail at one of them.
    for (const Point at : {Point{320, 480}, Point{150, 700}}) {
        SCOPED_TRACE(std::to_string(at.x) + ", " + std::to_string(at.y));
        button->setX(at.x);
        button->setY(at.y);
        // The previous pass ended with the button hidden; without this the second place would read
        // back blank.
        button->setVisible(true);
        spriteplay::clear();
        button->draw();
        const readback::Rect ink = readback::inked(kWidth, kHeight);
        // The middle of the inked box stands for the button's centre: edges at 270 and 370 would
        // give 320. The few pixels allowed leave room for a face that isn't quite symmetrical
        // about its position.
        EXPECT_NEAR((ink.left + ink.right) / 2.0, at.x, 3) << ink;
        EXPECT_NEAR((ink.bottom + ink.top) / 2.0, at.y, 5) << ink;
        // Keeps a few stray pixels near the centre from passing as the face.
        EXPECT_GE(ink.right - ink.left, 80) << ink;

        // A hit follows the button to where it stands.
        EXPECT_FALSE(button->touchDown(kOff.x + (at.x - kAt.x), kOff.y + (at.y - kAt.y)));
        EXPECT_TRUE(button->touchDown(at.x, at.y));

        button->setVisible(false);
        spriteplay::clear();
        button->draw();
        EXPECT_EQ(readback::inked(kWidth, kHeight), readback::Rect{});
    }
}

TEST_F(OuiButtonTest, EachButtonAnimatesASpriteOfItsOwnAndReturnsItsReferenceToTheSharedDefinition) {
    FSprite* const shared = SpriteList::getButtonSprite("close");
    FSpriteSoul* const soul = shared->getSpriteSoul();
    ASSERT_NE(soul, nullptr);
    // Puts the catalogue's sprite in a known motion, so that any change made through a button
    // would show in the checks below.
    shared->setMotion("up");
    // Other holders may already be counted, so only the difference from this number is checked.
    const int references = soul->getReference();
    {
        // The inner scope destroys both buttons before the count is read again; each must have
        // added one reference and must give that one back.
        OuiButton pressed(shared);
        OuiButton idle(shared);
        EXPECT_EQ(soul->getReference(), references + 2);
        for (OuiButton* const b : {&pressed, &idle}) {
            b->setX(kAt.x);
            b->setY(kAt.y);
        }
        // Both buttons stand at the same point but only one is touched, so a motion shared between
        // them would show up in the idle one.
        EXPECT_TRUE(pressed.touchDown(kAt.x, kAt.y));
        pressed.updata();
        idle.updata();
        EXPECT_EQ(pressed.getSprite()->getMotion(), "press");
        EXPECT_EQ(idle.getSprite()->getMotion(), "up");
        EXPECT_EQ(shared->getMotion(), "up");
        EXPECT_EQ(shared->getFrame(), 0);
    }
    EXPECT_EQ(soul->getReference(), references);
    // The definition is still whole: the catalogue's sprite draws as before.
    spriteplay::clear();
    spriteplay::drawAt(shared, "up", 0, kAt.x, kAt.y);
    EXPECT_NE(readback::inked(kWidth, kHeight), readback::Rect{});
}

TEST_F(OuiButtonTest, OnlyTheLatestListenerHearsATap) {
    const std::unique_ptr<OuiButton> button = makeButton();
    Recorder first(*this, button->getSprite());
    Recorder second(*this, button->getSprite());
    button->addListener(&first);
    // The second call replaces the first listener instead of joining it.
    button->addListener(&second);
    play(*button, {down(kAt, true, "press"), up(kAt, true, "release")});
    EXPECT_TRUE(first.heard.empty());
    ASSERT_EQ(second.heard.size(), 1u);

    // And a cleared listener leaves the tap unheard.
    button->addListener(nullptr);
    // The settling frames let the earlier release finish, so this tap starts from "up". The count
    // staying at 1 shows the tap reached nobody.
    play(*button, {frames(kSettle, "up"), down(kAt, true, "press"), up(kAt, true, "release")});
    EXPECT_EQ(second.heard.size(), 1u);
}

TEST_F(OuiButtonTest, WidgetsOverAMissingSpriteAreNeverHitAndDrawNothing) {
    FSprite* const missing = SpriteList::getButtonSprite("no-such-button");
    OuiButton fromMissing(missing);
    OuiButton fromNull(nullptr);
    OuiToggleButton toggleFromMissing(missing, true);
    OuiToggleButton toggleFromNull(nullptr, false);
    // One recorder listens to all four widgets, so a notification from any of them makes the final
    // check fail.
    Recorder recorder(*this, fromMissing.getSprite());
    for (OuiButton* const b : {&fromMissing, &fromNull}) {
        b->addListener(&recorder);
        b->setX(kAt.x);
        b->setY(kAt.y);
        play(*b, {down(kAt, false, "up"), move(kOff, false, "up"), up(kAt, false, "up"), frames(3, "up")});
    }
    for (OuiToggleButton* const t : {&toggleFromMissing, &toggleFromNull}) {
        t->addListener(&recorder);
        t->setX(kAt.x);
        t->setY(kAt.y);
        EXPECT_FALSE(t->touchDown(kAt.x, kAt.y));
        EXPECT_FALSE(t->touchMove(kAt.x, kAt.y));
        EXPECT_FALSE(t->touchUp(kAt.x, kAt.y));
        t->updata();
    }
    EXPECT_TRUE(recorder.heard.empty());
    EXPECT_TRUE(soundsPlayed().empty());

    spriteplay::clear();
    // All four draw onto the same cleared surface before it is read once; ink from any one of them
    // would show.
    fromMissing.draw();
    fromNull.draw();
    toggleFromMissing.draw();
    toggleFromNull.draw();
    EXPECT_EQ(readback::inked(kWidth, kHeight), readback::Rect{});
}
