/*
 * Keeps an object's actions in pools and switches them by id. changeAction() finds the message for
 * the id and hands its motion to every pool, while updating and drawing walk the pools in the
 * order they were made.
 */
#include "game/ActionListener.h"

#include <algorithm>

#include "game/ActionMessage.h"
#include "game/ActionPool.h"

namespace {

constexpr int kFirstPool = 1;

}  // namespace

ActionListener::~ActionListener() {
    for (ActionPool* const pool : pools) {
        delete pool;
    }
    for (ActionMessage* const message : messages) {
        delete message;
    }
}

void ActionListener::addMessage(ActionMessage* const message) {
    messages.push_back(message);
}

// The earliest added message wins when two share an id, as addMessage() does not look for
// duplicates.
ActionMessage* ActionListener::getMessage(const int id) const {
    const auto found = std::find_if(messages.begin(), messages.end(),
                                    [id](ActionMessage* const m) { return m->getActionID() == id; });
    return found == messages.end() ? nullptr : *found;
}

void ActionListener::addAction(Action* const action) {
    addAction(kFirstPool, action);
}

void ActionListener::addAction(const int poolId, Action* const action) {
    ActionPool* pool = getActionPool(poolId);
    if (pool == nullptr) {
        pool = newActionPool(poolId);
    }
    pool->addAction(action);
}

ActionPool* ActionListener::getActionPool(const int id) const {
    const auto found =
        std::find_if(pools.begin(), pools.end(), [id](ActionPool* const p) { return p->getID() == id; });
    return found == pools.end() ? nullptr : *found;
}

// Does not check for the id: a second pool with the same one would be hidden from getActionPool()
// but still changed, updated and drawn.
ActionPool* ActionListener::newActionPool(const int id) {
    pools.push_back(new ActionPool(id));
    return pools.back();
}

void ActionListener::changeAction(const int id) {
    const ActionMessage* const message = getMessage(id);
    if (message == nullptr) {
        return;
    }
    // Copied: a starting() may replace the message's motion (a fragment's init does) while it runs.
    const std::string motion = message->getSpriteMotion();
    const ACTION_DATA data;
    // By index, with the size read again each round, so a pool added during a change cannot break
    // the loop and gets the change too.
    for (size_t i = 0; i < pools.size(); ++i) {
        pools[i]->changeAction(message->getActionID(), motion, data);
    }
}

void ActionListener::updataAction() {
    for (ActionPool* const pool : pools) {
        pool->updataAction();
    }
}

void ActionListener::drawAction() {
    for (ActionPool* const pool : pools) {
        pool->drawAction();
    }
}

// The first pool is the one made first, whatever its id: if pool 2 was made before pool 1, pool 2
// answers here.
int ActionListener::getActionType() const {
    return pools.empty() ? 0 : pools.front()->getActionType();
}
