/*
 * Prepares a fragment in two stages: the constructor registers a message for each action, and
 * init() places the fragment, builds the actions, gives the messages the creator's motion and sets
 * it flying.
 */
#include "game/FuritPiece.h"

#include "game/ActionMessage.h"
#include "game/DeadActionPiece.h"
#include "game/SplashActionPiece.h"
#include "game/StandActionPiece.h"
#include "sprite/FSprite.h"

FuritPiece::FuritPiece(const int id) {
    this->id = id;
    width = 30;
    // The motion names are the creator's, filled in by init().
    addMessage(new ActionMessage(FADE, "s1"));
    addMessage(new ActionMessage(FLY, "s1"));
    addMessage(new ActionMessage(REST, "s1"));
}

void FuritPiece::init(INIT_OBJ_DATA& data) {
    x = static_cast<float>(data.x);
    y = static_cast<float>(data.y);
    z = static_cast<float>(data.z);
    setColor(data.color);
    setSprite(data.spriteID);
    angle = static_cast<float>(data.angle);
    setSpeed(data.speed);
    // The actions are handed the sprite pointer here, so setSprite() has to come before them.
    addAction(new DeadActionPiece(this, sprite));
    addAction(new SplashActionPiece(this, sprite));
    addAction(new StandActionPiece(this, sprite));
    for (const int action : {FADE, FLY, REST}) {
        getMessage(action)->setSpriteMotion(data.motion);
    }
    // Requested last, because ActionPool ignores a change to an action it does not hold.
    changeAction(FLY);
    if (sprite != nullptr) {
        sprite->setScaled(data.scale, data.scale);
    }
}
