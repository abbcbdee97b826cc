// Maps an action id to the sprite motion that action plays; an object registers one per id it answers.
#pragma once

#include <string>
#include <utility>

class ActionMessage {
public:
    ActionMessage(int id, std::string motion) : actionID(id), spriteMotion(std::move(motion)) {}

    void setSpriteMotion(std::string motion) { spriteMotion = std::move(motion); }
    int getActionID() const { return actionID; }
    const std::string& getSpriteMotion() const { return spriteMotion; }

private:
    int actionID = 0;
    std::string spriteMotion;
};
