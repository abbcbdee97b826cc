// One state of an object's behaviour (standing, falling, popping, flying...): it draws and updates its
// owner each frame while current, and decides itself when it is over and what follows.
#pragma once

#include <string>

#include "game/ACTION_DATA.h"

class FSprite;
class GameObjBase;

class Action {
public:
    Action(GameObjBase* owner, FSprite* sprite) : owner(owner), sprite(sprite) {}
    Action(const Action&) = delete;
    Action& operator=(const Action&) = delete;
    virtual ~Action() = default;

    virtual void draw() = 0;
    virtual void updata() = 0;
    virtual void start(std::string motion, ACTION_DATA data);
    // Ends the action; its overing() picks what follows.
    virtual void over();
    virtual void starting(std::string motion, ACTION_DATA data) = 0;
    virtual void overing() = 0;
    // The action id.
    virtual int getType() = 0;
    virtual bool isEnableActive() { return true; }
    // Whether the running action lets the action of that type replace it.
    virtual bool isEnableChange(int) { return true; }
    virtual void touchDown(float, float) {}
    virtual void touchUp(float, float) {}
    virtual void touchMove(float, float) {}
    // The owner's sprite at the owner's position plus its display offset, turned by its angle.
    virtual void drawSprite();
    virtual void updataSprite();
    // Restarts the sprite at frame 0 of that motion.
    virtual void setSpriteMotion(std::string motion);

    bool isStop() const { return stop; }
    void setStop(bool value) { stop = value; }

protected:
    // Neither is owned.
    GameObjBase* owner = nullptr;
    FSprite* sprite = nullptr;
    // Ended, or never started.
    bool stop = true;
};
