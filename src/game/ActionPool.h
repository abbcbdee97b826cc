// A set of actions of which one at a time is current. A change is a request: the running action may
// refuse it (isEnableChange), unless it has ended.
#pragma once

#include <string>
#include <vector>

#include "game/ACTION_DATA.h"

class Action;

class ActionPool {
public:
    explicit ActionPool(int id) : id(id) {}
    ActionPool(const ActionPool&) = delete;
    ActionPool& operator=(const ActionPool&) = delete;
    ~ActionPool();

    // Takes ownership.
    void addAction(Action* action);
    Action* getAction(int type) const;
    // 0 with no current action.
    int getActionType() const;
    // The current action is set before the new one starts, so a starting() that changes again wins.
    void changeAction(int type, const std::string& motion, const ACTION_DATA& data);
    void updataAction();
    void drawAction();
    int getID() const { return id; }
    Action* getCurrent() const { return current; }

private:
    int id = 0;
    std::vector<Action*> actions;
    Action* current = nullptr;
};
