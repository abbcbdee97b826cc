/*
 * Launches fragments into a round without a board, steps it frame by frame and checks flight,
 * bounces, rest and fade. startEmptyRound() has to come first, because the layer it adds is what
 * makes frame() update and draw the registry. The registry owns the fragments, so a pointer from
 * launch() is good only until a faded fragment is removed. Tests that need a fragment at rest
 * quickly drop it without speed from one unit above the floor.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <vector>

#include "FragmentKit.h"
#include "data/SystemTime.h"
#include "game/FuritPiece.h"
#include "game/GameControl.h"
#include "game/ObjControl.h"
#include "sprite/FSprite.h"

namespace {

using fragmentkit::FragmentTest;

// Read on call because the fixture's SetUp() sets the box at run time; on the 960-unit-high screen
// it gives 960 / 2 - 320 = 160.
float ground() {
    return static_cast<float>(GameControl::GROUND);
}

TEST_F(FragmentTest, AFragmentThrownStraightUpLosesSpeedAtEveryFloorContactUntilItRests) {
    startEmptyRound();
    FuritPiece* const piece = launch(320, 300, 90, 300);
    std::vector<float> speeds;
    std::vector<int> contactFrames;
    float last = piece->getSpeed();
    // The limit of 600 frames, ten seconds, ends the loop even if the fragment never comes to
    // rest.
    for (int f = 0; f < 600 && piece->getActionType() == FuritPiece::FLY; ++f) {
        frame();
        ASSERT_GE(piece->y, ground()) << "frame " << f;
        ASSERT_NEAR(piece->x, 320.0f, 1e-3f) << "frame " << f;
        // The speed changes at floor contacts only.
        if (piece->getSpeed() != last) {
            last = piece->getSpeed();
            speeds.push_back(last);
            contactFrames.push_back(f);
        }
    }
    // A contact costs 40 percent of the speed or 30, whichever is more: 300 becomes 180, 108 and
    // 64.8, where 40 percent would be only 25.92, so 30 comes off instead. The last step, 4.8 -
    // 30, stops at zero.
    const std::vector<float> expected = {180.0f, 108.0f, 64.8f, 34.8f, 4.8f, 0.0f};
    ASSERT_EQ(speeds.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_NEAR(speeds[i], expected[i], 1e-3f) << "contact " << i;
    }
    // A contact while the direction points up turns it down, so the very next frame makes another one; only
    // then does the fragment hop.
    for (size_t i = 0; i + 1 < contactFrames.size(); ++i) {
        // Contacts pair up as 0-1, 2-3 and 4-5, so an even index is followed in the next frame and
        // an odd one only after a hop.
        if (i % 2 == 0) {
            EXPECT_EQ(contactFrames[i + 1], contactFrames[i] + 1) << "contact " << i;
        } else {
            EXPECT_GT(contactFrames[i + 1], contactFrames[i] + 1) << "contact " << i;
        }
    }
    EXPECT_EQ(piece->getActionType(), FuritPiece::REST);
    EXPECT_EQ(piece->y, ground());
}

TEST_F(FragmentTest, AWallSendsAFragmentBackAlongItsFlightOntoTheWallAndMirrorsIt) {
    struct Case {
        const char* name;
        float x, y, angle;
        int wall;
        float mirrored;
    };
    // A wall turns an angle into 180 minus itself, without wrapping it: 150 gives 30, while 210
    // gives -30 and -30 gives 210.
    const Case cases[] = {
        {"left wall, flying up-left", 45, 500, 150, GameControl::BOX_LEFT, 30},
        {"left wall, flying down-left", 45, 500, 210, GameControl::BOX_LEFT, -30},
        {"right wall, flying up-right", 595, 500, 30, GameControl::BOX_RIGHT, 150},
        {"right wall, flying down-right", 595, 500, -30, GameControl::BOX_RIGHT, 210},
    };
    startEmptyRound();
    std::vector<FuritPiece*> pieces;
    for (const Case& c : cases) {
        // 10 units a frame: every one of them crosses its wall in the first frame.
        pieces.push_back(launch(c.x, c.y, c.angle, 600));
    }
    frame();
    for (size_t i = 0; i < pieces.size(); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.name);
        const FuritPiece* const piece = pieces[i];
        EXPECT_NEAR(piece->x, static_cast<float>(c.wall), 1e-3f);
        EXPECT_FLOAT_EQ(piece->runAngle, c.mirrored);
        // Gravity has not acted yet in the first frame, so the flight so far is a straight line.
        const float slope = std::tan(c.angle * 3.1415926f / 180.0f);
        // Flying at 150 degrees, the fragment would reach x = 36.34 and is put back at 40, so it
        // has moved 5 left and 2.89 up. The tangent repeats every 180 degrees, so one formula
        // serves both directions of flight.
        EXPECT_NEAR(piece->y - c.y, slope * (piece->x - c.x), 1e-3f);
    }
}

TEST_F(FragmentTest, CrossingAWallAndTheFloorInOneFrameTheFloorWinsAndTheWallComesNext) {
    startEmptyRound();
    // 20 units a frame down-left at 240 degrees: to (35, 152.7), past the wall x = 40 and the floor y = 160.
    FuritPiece* const piece = launch(45, 170, 240, 1200);
    frame();
    // Back along the flight onto the floor only, which leaves it short of the wall; a floor contact costs
    // speed, a wall contact does not.
    EXPECT_EQ(piece->y, ground());
    // The floor lifts the fragment by 160 - 152.68 = 7.32, which at 60 degrees of slope moves it
    // 4.23 to the right. It ends at x = 39.23, still just beyond the wall line at 40, which is why
    // the next frame makes a wall contact.
    EXPECT_NEAR(piece->x, 45.0f - 10.0f + 7.3205f / std::sqrt(3.0f), 1e-3f);
    EXPECT_FLOAT_EQ(piece->getSpeed(), 720.0f);
    EXPECT_FLOAT_EQ(piece->runAngle, -240.0f);
    frame();
    EXPECT_NEAR(piece->x, static_cast<float>(GameControl::BOX_LEFT), 1e-3f);
    // The floor negated 240 to -240, and the wall makes that 180 + 240 = 420, the same direction
    // as 60 degrees.
    EXPECT_FLOAT_EQ(piece->runAngle, 420.0f);
    EXPECT_FLOAT_EQ(piece->getSpeed(), 720.0f);
}

TEST_F(FragmentTest, AFragmentFlyingAlongTheFloorStaysOnTheBoardAndComesToRest) {
    struct Case {
        const char* name;
        float x, angle, speed;
    };
    const Case cases[] = {
        {"to the right", 320, 0, 200},
        {"to the left", 320, 180, 200},
        {"to the left, into the wall", 50, 180, 900},
        {"to the right, into the wall", 590, 0, 900},
    };
    startEmptyRound();
    std::vector<FuritPiece*> pieces;
    for (const Case& c : cases) {
        pieces.push_back(launch(c.x, ground() + 1.0f, c.angle, c.speed));
    }
    // At 900 units a second a frame covers 15 units. A frame that ends on the floor can leave a
    // wall crossing uncorrected until the next one, so 20 units of slack are allowed.
    const float left = static_cast<float>(GameControl::BOX_LEFT) - 20.0f;
    const float right = static_cast<float>(GameControl::BOX_RIGHT) + 20.0f;
    for (int f = 0; f < 120; ++f) {
        frame();
        for (size_t i = 0; i < pieces.size(); ++i) {
            SCOPED_TRACE(cases[i].name);
            const FuritPiece* const piece = pieces[i];
            // At 0 and 180 degrees the flight is parallel to the floor, and going back along it
            // would divide by zero or nearly so; an infinity or NaN would surface here.
            ASSERT_TRUE(std::isfinite(piece->x) && std::isfinite(piece->y) && std::isfinite(piece->runAngle))
                << "frame " << f;
            ASSERT_GE(piece->y, ground()) << "frame " << f;
            ASSERT_TRUE(piece->x >= left && piece->x <= right) << "frame " << f << ": x " << piece->x;
        }
    }
    for (size_t i = 0; i < pieces.size(); ++i) {
        SCOPED_TRACE(cases[i].name);
        EXPECT_EQ(pieces[i]->getActionType(), FuritPiece::REST);
        EXPECT_EQ(pieces[i]->y, ground());
    }
}

TEST_F(FragmentTest, AFragmentComingToRestAmongTwentyOrMoreFadesAtOnce) {
    struct Case {
        const char* name;
        int others;
        int othersAction;
        int expected;
    };
    // The limit counts the landing fragment itself, so 18 others make 19 and 19 others make 20.
    // What the others are doing makes no difference.
    const Case cases[] = {
        {"19 in all", 18, FuritPiece::FLY, FuritPiece::REST},
        {"19 in all, the others resting", 18, FuritPiece::REST, FuritPiece::REST},
        {"20 in all, the others flying", 19, FuritPiece::FLY, FuritPiece::FADE},
        {"20 in all, the others resting", 19, FuritPiece::REST, FuritPiece::FADE},
        {"20 in all, the others fading", 19, FuritPiece::FADE, FuritPiece::FADE},
        {"40 in all", 39, FuritPiece::FLY, FuritPiece::FADE},
    };
    startEmptyRound();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Fragments left from the previous case would be counted too and could push a small case
        // over the limit.
        ObjControl::clear();
        for (int i = 0; i < c.others; ++i) {
            // High up and still: they go on flying for over a second.
            FuritPiece* const other = launch(60.0f + 10.0f * static_cast<float>(i), 900, 90, 0);
            if (c.othersAction != FuritPiece::FLY) {
                other->changeAction(c.othersAction);
            }
            ASSERT_EQ(other->getActionType(), c.othersAction);
        }
        // The short drop also matters for the fading others: they are removed after eleven
        // updates, and the landing has to come while they still count.
        FuritPiece* const piece = launch(320, ground() + 1.0f, 90, 0);
        // Thirty frames are half a second, far below the shortest rest of three seconds, so a fade
        // seen here comes from the count and not from a lifetime running out.
        for (int f = 0; f < 30 && piece->getActionType() == FuritPiece::FLY; ++f) {
            frame();
        }
        EXPECT_EQ(piece->getActionType(), c.expected);
    }
}

TEST_F(FragmentTest, AFewFragmentsRestThreeToSixSecondsAndThenFade) {
    startEmptyRound();
    std::vector<FuritPiece*> pieces;
    for (int i = 0; i < 10; ++i) {
        // Ten fragments stay well under the limit of twenty, so only their lifetimes can start the
        // fade.
        pieces.push_back(launch(100.0f + 40.0f * static_cast<float>(i), ground() + 1.0f, 90, 0));
    }
    std::vector<int> restAt(pieces.size(), -1);
    std::vector<int> fadeAt(pieces.size(), -1);
    for (int f = 0; f < 480; ++f) {
        // Taken before frame(), which moves the clock on at its end, so this is the time the
        // update itself saw.
        const int now = SystemTime::curSystemTime();
        frame();
        for (size_t i = 0; i < pieces.size(); ++i) {
            // A faded fragment is deleted: it is only looked at until its fade starts.
            if (fadeAt[i] >= 0) {
                continue;
            }
            const int action = pieces[i]->getActionType();
            if (action == FuritPiece::REST && restAt[i] < 0) {
                restAt[i] = now;
            }
            if (action == FuritPiece::FADE && fadeAt[i] < 0) {
                fadeAt[i] = now;
            }
        }
        if (std::all_of(fadeAt.begin(), fadeAt.end(), [](const int t) { return t >= 0; })) {
            break;
        }
    }
    std::set<int> rests;
    for (size_t i = 0; i < pieces.size(); ++i) {
        SCOPED_TRACE(i);
        ASSERT_GE(restAt[i], 0);
        ASSERT_GE(fadeAt[i], 0);
        const int rest = fadeAt[i] - restAt[i];
        // The lifetime is a whole number of ms in [3000, 6000); the fade starts in the first frame after it.
        EXPECT_GE(rest, 3000);
        // The 17 is one frame of 16.67 ms rounded up, since a lifetime can run out just after an
        // update and is then noticed only in the next.
        EXPECT_LT(rest, 6000 + 17);
        rests.insert(rest);
    }
    EXPECT_GT(rests.size(), 1u) << "every fragment rested as long as the others";
}

TEST_F(FragmentTest, AFadingFragmentLosesATenthOfItsOpacityPerUpdateAndIsRemovedAfterTheEleventh) {
    startEmptyRound();
    for (int i = 0; i < 19; ++i) {
        launch(60.0f + 10.0f * static_cast<float>(i), 900, 90, 0);
    }
    FuritPiece* const piece = launch(320, ground() + 1.0f, 90, 0);
    // Copied now because the fragment is deleted by the end of the test, when its own field can no
    // longer be read.
    const int id = piece->id;
    for (int f = 0; f < 30 && piece->getActionType() == FuritPiece::FLY; ++f) {
        frame();
    }
    // It came to rest among 20 and fades from that very update on; the frame drew it whole.
    ASSERT_EQ(piece->getActionType(), FuritPiece::FADE);
    std::vector<float> drawn = {piece->sprite->getProperty().alpha};
    for (int update = 1; update <= 11; ++update) {
        SCOPED_TRACE(update);
        // Tried halfway, so that a change that did take effect would also break the opacity
        // sequence checked below.
        if (update == 5) {
            // Nothing stops a fade.
            piece->changeAction(FuritPiece::REST);
            piece->changeAction(FuritPiece::FLY);
            EXPECT_EQ(piece->getActionType(), FuritPiece::FADE);
        }
        frame();
        ASSERT_EQ(ObjControl::getGameObj(id), piece);
        drawn.push_back(piece->sprite->getProperty().alpha);
        // The eleventh update only marks the fragment dead; it is still registered and readable
        // here, and the following frame takes it out.
        EXPECT_EQ(piece->dead, update == 11);
    }
    // Twelve values: the whole fragment before the first fading update, then one for each of the
    // eleven. The tenth update reaches zero and the eleventh stays there rather than going
    // negative.
    const std::vector<float> expected = {1.0f, 0.9f, 0.8f, 0.7f, 0.6f, 0.5f,
                                         0.4f, 0.3f, 0.2f, 0.1f, 0.0f, 0.0f};
    ASSERT_EQ(drawn.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_NEAR(drawn[i], expected[i], 1e-5f) << "frame " << i;
    }
    frame();
    // Looked up by id alone, as the pointer no longer refers to a living object.
    EXPECT_EQ(ObjControl::getGameObj(id), nullptr);
}

}  // namespace
