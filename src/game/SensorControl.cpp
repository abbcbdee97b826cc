#include "game/SensorControl.h"

#include <vector>

#include "game/EventBase.h"
#include "game/EventControl.h"
#include "game/ObjBase.h"
#include "game/ObjControl.h"
#include "game/SensorBase.h"

void SensorControl::activeSencor(SensorBase* const sensor) {
    if (sensor == nullptr) {
        return;
    }
    // Both snapshots are taken before anyone reacts, so that whatever a listener registers while the sensor
    // goes round, object or event, does not receive it.
    const std::vector<ObjBase*> objects = ObjControl::getList();
    const std::vector<EventBase*> events = EventControl::getEventList();
    for (ObjBase* const obj : objects) {
        obj->getSensor(*sensor);
    }
    for (EventBase* const event : events) {
        event->getSensor(*sensor);
    }
    delete sensor;
}
