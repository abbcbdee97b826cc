// The registry of a round's objects: owns them all, gives them ids, updates them once per frame, keeps the
// drawing order and finds the block under a tap. The round drives it; the loading steps clear it.
#pragma once

#include <vector>

class ObjBase;
class GameObjBase;

class ObjControl {
public:
    ObjControl() = delete;

    static void init() {}
    // Registers an object made with new; the caller calls its init() right after.
    static GameObjBase* buildGameObj(GameObjBase* obj);
    // 10000 for an empty registry, else one above the id of the last object registered.
    static int getNewID();
    static GameObjBase* getGameObj(int id);

    // The first block in drawing order whose sprite contains the point; 0 when there is none.
    static void updataTarget(int x, int y);
    // The id updataTarget would choose, leaving the target as it is (the host's preview of a tap).
    static int findTargetID(int x, int y);
    static void setTargetID(int id) { targetID = id; }
    static GameObjBase* getTarget();

    // Snapshots: later registrations and removals do not change them.
    static std::vector<ObjBase*> getList() { return list; }
    static std::vector<GameObjBase*> getGameList() { return gameList; }
    // The game objects whose integer position lies strictly within r + 1 of (x, y).
    static std::vector<GameObjBase*> getGameList(int x, int y, int r);

    // Deletes the dead, updates everyone (also objects registered during the pass), rebuilds the order.
    static void updataObjList(int arg);
    static void drawObjList();
    static void removeList();
    static void removeObjList();
    static void removeGameObjList();
    static void removeRecoverList();
    static void updataDrawList();
    static void addDrawList(ObjBase* obj);
    // Deletes every object, dead or not.
    static void clear();

    // In registration order; owned.
    static std::vector<ObjBase*> list;
    static std::vector<GameObjBase*> gameList;
    // Back to front: larger z first, then, at equal z, the higher object first.
    static std::vector<ObjBase*> drawList;
    static std::vector<ObjBase*> recoverList;
    static int targetID;
};
