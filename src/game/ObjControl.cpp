#include "game/ObjControl.h"

#include <algorithm>

#include "data/Util.h"
#include "game/GameObjBase.h"
#include "game/PopBubble.h"
#include "sprite/BoxCollide.h"
#include "sprite/FSprite.h"

std::vector<ObjBase*> ObjControl::list;
std::vector<GameObjBase*> ObjControl::gameList;
std::vector<ObjBase*> ObjControl::drawList;
std::vector<ObjBase*> ObjControl::recoverList;
int ObjControl::targetID = 0;

namespace {

constexpr int kFirstID = 10000;

// The drawing key: z, then y, each truncated; the larger key is drawn first.
bool drawnBefore(ObjBase* const a, ObjBase* const b) {
    const int az = static_cast<int>(a->z);
    const int bz = static_cast<int>(b->z);
    return az > bz || (az == bz && static_cast<int>(a->y) > static_cast<int>(b->y));
}

}  // namespace

GameObjBase* ObjControl::buildGameObj(GameObjBase* const obj) {
    obj->id = getNewID();
    list.push_back(obj);
    drawList.push_back(obj);
    gameList.push_back(obj);
    return obj;
}

int ObjControl::getNewID() {
    return list.empty() ? kFirstID : list.back()->id + 1;
}

GameObjBase* ObjControl::getGameObj(const int id) {
    const auto found = std::find_if(gameList.begin(), gameList.end(),
                                    [id](GameObjBase* const obj) { return obj->id == id; });
    return found == gameList.end() ? nullptr : *found;
}

void ObjControl::updataTarget(const int x, const int y) {
    targetID = findTargetID(x, y);
}

int ObjControl::findTargetID(const int x, const int y) {
    BoxCollide point(x, y);
    for (ObjBase* const obj : drawList) {
        if (obj->getType() == PopBubble::TYPE && obj->sprite != nullptr &&
            obj->sprite->isCollision(&point) != 0) {
            return obj->id;
        }
    }
    return 0;
}

GameObjBase* ObjControl::getTarget() {
    return getGameObj(targetID);
}

std::vector<GameObjBase*> ObjControl::getGameList(const int x, const int y, const int r) {
    std::vector<GameObjBase*> near;
    for (GameObjBase* const obj : gameList) {
        if (Util::isRoundCollide(x, y, r, static_cast<int>(obj->x), static_cast<int>(obj->y), 1)) {
            near.push_back(obj);
        }
    }
    return near;
}

void ObjControl::updataObjList(const int arg) {
    removeList();
    // The size is read at every step: objects registered by an update are updated in the same pass.
    for (size_t i = 0; i < list.size(); ++i) {
        list[i]->updata(arg);
    }
    updataDrawList();
}

void ObjControl::drawObjList() {
    for (ObjBase* const obj : drawList) {
        if (obj->show) {
            obj->draw();
        }
    }
}

void ObjControl::removeList() {
    removeObjList();
    removeGameObjList();
    removeRecoverList();
}

void ObjControl::removeObjList() {
    const auto firstDead =
        std::stable_partition(list.begin(), list.end(), [](ObjBase* const obj) { return !obj->dead; });
    recoverList.insert(recoverList.end(), firstDead, list.end());
    list.erase(firstDead, list.end());
}

void ObjControl::removeGameObjList() {
    gameList.erase(
        std::remove_if(gameList.begin(), gameList.end(), [](GameObjBase* const obj) { return obj->dead; }),
        gameList.end());
}

void ObjControl::removeRecoverList() {
    // The drawing order is rebuilt only after the update; until then it must not hold what is deleted here.
    drawList.erase(
        std::remove_if(drawList.begin(), drawList.end(), [](ObjBase* const obj) { return obj->dead; }),
        drawList.end());
    for (ObjBase* const obj : recoverList) {
        if (obj->dead) {
            delete obj;
        }
    }
    recoverList.clear();
}

void ObjControl::updataDrawList() {
    // Inserting every object in list order before the first one it is drawn before, as addDrawList does,
    // yields exactly this stable sort: larger keys first, equal keys in list order. The sort costs
    // n log n instead of the n^2 of the insertions, which matters with the fragments of 90 blocks.
    drawList = list;
    std::stable_sort(drawList.begin(), drawList.end(), drawnBefore);
}

void ObjControl::addDrawList(ObjBase* const obj) {
    const auto before = std::find_if(drawList.begin(), drawList.end(),
                                     [obj](ObjBase* const other) { return drawnBefore(obj, other); });
    drawList.insert(before, obj);
}

void ObjControl::clear() {
    for (ObjBase* const obj : list) {
        delete obj;
    }
    for (ObjBase* const obj : recoverList) {
        delete obj;
    }
    list.clear();
    gameList.clear();
    drawList.clear();
    recoverList.clear();
    targetID = 0;
}
