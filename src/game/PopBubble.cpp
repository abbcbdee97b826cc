/*
 * Gives a block its four actions and runs them: each update applies gravity first, then the
 * current action.
 */
#include "game/PopBubble.h"

#include "game/ActionMessage.h"
#include "game/DeadActionPop.h"
#include "game/FallActionPop.h"
#include "game/FlashActionPop.h"
#include "game/StandActionPop.h"

PopBubble::PopBubble(const int id) {
    this->id = id;
    width = 47;
    addMessage(new ActionMessage(STAND, "stand"));
    // Only FLASH has its own motion; a popping or falling block keeps the standing one.
    addMessage(new ActionMessage(DEAD, "stand"));
    addMessage(new ActionMessage(FALL, "stand"));
    addMessage(new ActionMessage(FLASH, "flash"));
}

void PopBubble::init(INIT_OBJ_DATA& data) {
    x = static_cast<float>(data.x);
    y = static_cast<float>(data.y);
    row = data.row;
    col = data.col;
    angle = 0.0f;
    setColor(data.color);
    setSpeed(SPEED);
    // A colour outside 1 to 8 skips the sprite change, so no kind outside 1000 to 1007 is
    // requested.
    if (color >= 1 && color <= 8) {
        setSprite(getSpriteKind());
    }
    addAction(new StandActionPop(this, sprite));
    addAction(new DeadActionPop(this, sprite));
    addAction(new FallActionPop(this, sprite));
    addAction(new FlashActionPop(this, sprite));
    changeAction(STAND);
}

void PopBubble::updata(int) {
    updataGravity();
    updataAction();
}

bool PopBubble::isStop() {
    return getActionType() == STAND;
}
