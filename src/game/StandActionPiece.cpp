#include "game/StandActionPiece.h"

#include "data/SystemTime.h"
#include "data/Util.h"
#include "game/FuritPiece.h"
#include "game/GameObjBase.h"
#include "game/ObjControl.h"

void StandActionPiece::starting(const std::string motion, ACTION_DATA) {
    setSpriteMotion(motion);
    startTime = SystemTime::curSystemTime();
    lifetime = Util::getRandom(3000, 6000);
    // Every fragment counts, flying, resting or fading, this one included: a fresh pop of a group
    // therefore fades as it lands, and resting fragments stay few however much is popped.
    int fragments = 0;
    for (GameObjBase* const obj : ObjControl::getGameList()) {
        if (obj->getType() == FuritPiece::TYPE) {
            ++fragments;
        }
    }
    if (fragments > MAX_RESTING) {
        owner->changeAction(FuritPiece::FADE);
    }
}

void StandActionPiece::updata() {
    updataSprite();
    if (SystemTime::curSystemTime() - startTime >= lifetime) {
        owner->changeAction(FuritPiece::FADE);
    }
}

void StandActionPiece::overing() {
    owner->changeAction(FuritPiece::REST);
}
