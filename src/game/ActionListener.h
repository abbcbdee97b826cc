// The action holder of every game object: its pools of actions and the messages that map an action id
// to the motion it plays. Every change of state goes through changeAction(id).
#pragma once

#include <vector>

class Action;
class ActionMessage;
class ActionPool;

class ActionListener {
public:
    ActionListener() = default;
    ActionListener(const ActionListener&) = delete;
    ActionListener& operator=(const ActionListener&) = delete;
    // Deletes every pool (and with it every action) and every message.
    virtual ~ActionListener();

    // Told when one of its actions has ended.
    virtual void overAction(Action* action) = 0;

    // Takes ownership.
    void addMessage(ActionMessage* message);
    ActionMessage* getMessage(int id) const;
    // Into pool 1.
    void addAction(Action* action);
    // Into that pool, made first when missing. Takes ownership.
    void addAction(int poolId, Action* action);
    ActionPool* getActionPool(int id) const;
    ActionPool* newActionPool(int id);
    // Nothing happens for an id without a message.
    void changeAction(int id);
    void updataAction();
    void drawAction();
    // The first pool's current action type; 0 with no pool or no current action.
    int getActionType() const;

private:
    std::vector<ActionPool*> pools;
    std::vector<ActionMessage*> messages;
};
