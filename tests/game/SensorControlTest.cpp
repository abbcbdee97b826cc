/*
 * Checks how SensorControl::activeSencor hands a sensor round and when it deletes it. The
 * recording objects and events write their name and the sensor's type into one shared log, and
 * each counted sensor adds to an integer when deleted. Reading both after a call gives the order
 * of delivery and the sensor's lifetime.
 */
#include "game/SensorControl.h"

#include <gtest/gtest.h>

#include "game/EventControl.h"
#include "game/ObjControl.h"
#include "widgets/HudKit.h"

namespace {

using hudkit::CountedSensor;
using hudkit::HudTest;
using hudkit::Log;
using hudkit::RecordingEvent;
using hudkit::RecordingObj;

// Hands back the pointer it was given, still of its own type, so that a test can set onSensor on
// it.
template <typename T>
T* obj(T* made) {
    ObjControl::buildGameObj(made);
    return made;
}

// Objects first, then events, each in registration order; whoever a listener registers during the dispatch
// waits for the next sensor; the sensor is deleted once, after the last listener.
TEST_F(HudTest, ASensorReachesObjectsThenEventsAsRegisteredWhenItStarts) {
    Log log;
    int sensorsDeleted = 0;
    RecordingObj* const a = obj(new RecordingObj("objA", log));
    RecordingObj* const b = obj(new RecordingObj("objB", log));
    auto* const first =
        static_cast<RecordingEvent*>(EventControl::buildEvent(new RecordingEvent(7, "ev1", log)));
    EventControl::buildEvent(new RecordingEvent(8, "ev2", log));
    a->onSensor = [&] {
        obj(new RecordingObj("objLate", log));
        EventControl::buildEvent(new RecordingEvent(9, "evFromObj", log));
    };
    first->onSensor = [&] { EventControl::buildEvent(new RecordingEvent(10, "evFromEvent", log)); };
    b->onSensor = [&] { EXPECT_EQ(sensorsDeleted, 0) << "deleted before every listener had it"; };

    SensorControl::activeSencor(new CountedSensor(4, sensorsDeleted));
    EXPECT_EQ(log, (Log{"objA sensor 4", "objB sensor 4", "ev1 sensor 4", "ev2 sensor 4"}));
    EXPECT_EQ(sensorsDeleted, 1);

    log.clear();
    SensorControl::activeSencor(new CountedSensor(2, sensorsDeleted));
    // objLate follows objB but still precedes ev1, since objects come before events however late
    // they register; evFromObj leads evFromEvent because a ran before first.
    EXPECT_EQ(log, (Log{"objA sensor 2", "objB sensor 2", "objLate sensor 2", "ev1 sensor 2", "ev2 sensor 2",
                        "evFromObj sensor 2", "evFromEvent sensor 2"}));
    EXPECT_EQ(sensorsDeleted, 2);

    // Nothing to hand round and nothing to delete.
    SensorControl::activeSencor(nullptr);
}

TEST_F(HudTest, ASensorWithNoListenersIsStillDeleted) {
    int sensorsDeleted = 0;
    SensorControl::activeSencor(new CountedSensor(2, sensorsDeleted));
    EXPECT_EQ(sensorsDeleted, 1);
}

}  // namespace
