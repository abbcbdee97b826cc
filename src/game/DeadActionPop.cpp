#include "game/DeadActionPop.h"

#include "data/Util.h"
#include "game/FuritPiece.h"
#include "game/INIT_OBJ_DATA.h"
#include "game/ObjControl.h"
#include "platform/MusicControl.h"
#include "sprite/FSprite.h"

// The block keeps its own motion: a block whose motion has already played through pops at its next
// update, one that has just restarted it (on landing) when that pass ends.
void DeadActionPop::starting(std::string, ACTION_DATA) {
    MusicControl::playSound("bubble_hit.mp3");
    for (int i = 0; i < FRAGMENTS; ++i) {
        GameObjBase* const piece = ObjControl::buildGameObj(new FuritPiece(1));
        INIT_OBJ_DATA data;
        data.x = static_cast<int>(owner->x);
        data.y = static_cast<int>(owner->y);
        data.z = 0;
        data.speed = static_cast<float>(Util::getRandom(5, 50) * 10);
        data.angle = Util::getRandom(60, 120);
        data.spriteID = 999 + owner->getColor();
        data.motion = "stand";
        data.color = owner->getColor();
        data.scale = static_cast<float>(Util::getRandom(50, 200)) / 1000.0f;
        piece->init(data);
    }
}

void DeadActionPop::updata() {
    if (sprite == nullptr || sprite->isOver()) {
        over();
    } else {
        updataSprite();
    }
}

// The cell lets go in the same step as the block is marked dead, so the block above can be handed down
// in the next frame and no pointer outlives the block.
void DeadActionPop::overing() {
    owner->updataParentSlot(nullptr);
    owner->dead = true;
}
