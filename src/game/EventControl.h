// The events of the level being played. The loading step before a level registers them, the round updates
// them and passes them its taps, and everyone looks them up by type.
#pragma once

#include <vector>

class EventBase;

class EventControl {
public:
    EventControl() = delete;

    // Takes ownership; returns the event so the caller can init() it.
    static EventBase* buildEvent(EventBase* event);
    static EventBase* getEvent(int type);
    // A snapshot.
    static std::vector<EventBase*> getEventList() { return list; }
    static void clear();
    static void updata();
    static void touchDown(float x, float y);

    // In registration order; owned.
    static std::vector<EventBase*> list;
};
