/*
 * Runs at most one action of an object at a time: changeAction() chooses the current one, and
 * updataAction() and drawAction() forward to it and do nothing until a first change succeeds.
 */
#include "game/ActionPool.h"

#include <algorithm>

#include "game/Action.h"

ActionPool::~ActionPool() {
    for (Action* const action : actions) {
        delete action;
    }
}

void ActionPool::addAction(Action* const action) {
    actions.push_back(action);
}

Action* ActionPool::getAction(const int type) const {
    // The first match wins, so a second action added with the same type is never found.
    const auto found = std::find_if(actions.begin(), actions.end(),
                                    [type](Action* const a) { return a->getType() == type; });
    return found == actions.end() ? nullptr : *found;
}

int ActionPool::getActionType() const {
    return current == nullptr ? 0 : current->getType();
}

void ActionPool::changeAction(const int type, const std::string& motion, const ACTION_DATA& data) {
    Action* const next = getAction(type);
    if (next == nullptr || !next->isEnableActive()) {
        return;
    }
    // isStop() lets an ended action give way even when its isEnableChange() answers false, as the
    // dying actions do.
    if (current == nullptr || current->isStop() || current->isEnableChange(type)) {
        current = next;
        next->start(motion, data);
    }
}

void ActionPool::updataAction() {
    if (current != nullptr) {
        current->updata();
    }
}

void ActionPool::drawAction() {
    if (current != nullptr) {
        current->draw();
    }
}
