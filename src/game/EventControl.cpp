#include "game/EventControl.h"

#include <cstddef>

#include "game/EventBase.h"

std::vector<EventBase*> EventControl::list;

EventBase* EventControl::buildEvent(EventBase* const event) {
    // The list never holds a null, so no walk has to test for one.
    if (event != nullptr) {
        list.push_back(event);
    }
    return event;
}

EventBase* EventControl::getEvent(const int type) {
    for (EventBase* const event : list) {
        if (event->getType() == type) {
            return event;
        }
    }
    return nullptr;
}

void EventControl::clear() {
    std::vector<EventBase*> owned;
    owned.swap(list);
    for (EventBase* const event : owned) {
        delete event;
    }
}

// Both walks index the list and read its size at every step: an event registered by a handler must not
// invalidate the walk, and it is reached in the same pass.
void EventControl::updata() {
    for (std::size_t i = 0; i < list.size(); ++i) {
        list[i]->updata();
    }
}

void EventControl::touchDown(const float x, const float y) {
    for (std::size_t i = 0; i < list.size(); ++i) {
        list[i]->touchDown(x, y);
    }
}
