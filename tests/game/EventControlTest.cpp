/*
 * Pins down the event registry through its static calls: look-up by type, clearing, and passing
 * updates and touches on to the events. The recording events write what they receive to a Log
 * owned by the test, which is compared whole, so order counts as much as content. A counter, also
 * owned by the test, tells how many events were deleted.
 */
#include "game/EventControl.h"

#include <gtest/gtest.h>

#include "widgets/HudKit.h"

namespace {

using hudkit::HudTest;
using hudkit::Log;
using hudkit::RecordingEvent;

TEST_F(HudTest, LookUpsFindTheFirstOfATypeUntilClearDeletesEveryEvent) {
    Log log;
    int deleted = 0;
    EventBase* const one = EventControl::buildEvent(new RecordingEvent(1, "one", log, &deleted));
    EventBase* const sixty = EventControl::buildEvent(new RecordingEvent(60, "sixty", log, &deleted));
    // Shares type 1 with `one`: the look-up must keep returning the earlier event, yet clear has
    // to delete this one too, hence the count of 3.
    EventControl::buildEvent(new RecordingEvent(1, "secondOne", log, &deleted));
    EXPECT_EQ(EventControl::buildEvent(nullptr), nullptr);

    EXPECT_EQ(EventControl::getEvent(1), one);
    EXPECT_EQ(EventControl::getEvent(60), sixty);
    for (const int type : {0, 2, 90, -1}) {
        EXPECT_EQ(EventControl::getEvent(type), nullptr) << type;
    }

    // From here `one` and `sixty` dangle, so only the counter and the log are read.
    EventControl::clear();
    EXPECT_EQ(deleted, 3);
    for (const int type : {0, 1, 2, 60, 90}) {
        EXPECT_EQ(EventControl::getEvent(type), nullptr) << type;
    }
    EXPECT_TRUE(EventControl::getEventList().empty());
    // Nothing is left to update, touch or delete twice.
    EventControl::updata();
    EventControl::touchDown(1.0f, 2.0f);
    EventControl::clear();
    EXPECT_EQ(deleted, 3);
    EXPECT_TRUE(log.empty());
}

TEST_F(HudTest, UpdatesAndTapsReachEveryEventInRegistrationOrder) {
    Log log;
    // Types 90, 1, 60 are neither ascending nor descending, so a walk sorted by type would fail
    // the comparison.
    EventControl::buildEvent(new RecordingEvent(90, "a", log));
    EventControl::buildEvent(new RecordingEvent(1, "b", log));
    EventControl::buildEvent(new RecordingEvent(60, "c", log));
    EventControl::updata();
    EventControl::touchDown(320.0f, 47.0f);
    EventControl::updata();
    EXPECT_EQ(log, (Log{"a updata", "b updata", "c updata", "a down 320,47", "b down 320,47", "c down 320,47",
                        "a updata", "b updata", "c updata"}));
}

// An update that registers events makes the list grow (and move) under the walk.
class Breeder : public RecordingEvent {
public:
    using RecordingEvent::RecordingEvent;
    void updata() override {
        RecordingEvent::updata();
        // Takes the list from 2 entries to 66 before `after` has had its turn.
        for (int i = 0; i < 64; ++i) {
            EventControl::buildEvent(new TipsEvent);
        }
    }
};

TEST_F(HudTest, AnEventRegisteredDuringTheUpdateLeavesTheWalkIntact) {
    Log log;
    EventControl::buildEvent(new Breeder(5, "breeder", log));
    EventControl::buildEvent(new RecordingEvent(6, "after", log));
    EventControl::updata();
    EXPECT_EQ(log, (Log{"breeder updata", "after updata"}));
    EventControl::clear();
}

}  // namespace
