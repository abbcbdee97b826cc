// A game object with an action holder: the base of the board's cells, blocks and fragments. Cells and
// blocks point at each other (a cell's chip, a block's parentSlot); neither pointer owns, the registry
// owns both.
#pragma once

#include "game/ActionListener.h"
#include "game/GameObjAttrib.h"
#include "game/INIT_OBJ_DATA.h"
#include "game/ObjBase.h"

class GameObjBase : public ObjBase, public ActionListener, public GameObjAttrib {
public:
    // Directions of nearSlot.
    static constexpr int UP = 1;
    static constexpr int DOWN = 2;
    static constexpr int LEFT = 3;
    static constexpr int RIGHT = 4;
    static constexpr int UP_LEFT = 5;
    static constexpr int DOWN_LEFT = 6;
    static constexpr int UP_RIGHT = 7;
    static constexpr int DOWN_RIGHT = 8;

    // Deletes the sprite; the action holder deletes the actions.
    ~GameObjBase() override;
    void draw() override { drawAction(); }
    void updata(int) override { updataAction(); }
    bool isStop() override { return true; }

    // Runs once, right after the object has been registered.
    virtual void init(INIT_OBJ_DATA&) {}
    void overAction(Action*) override {}
    // A sprite of the block sprite of that kind, playing "stand".
    void setSprite(int kind) override;
    // Halves the display offset, and clears it once it is no longer than 1.
    virtual void updataGravity();

    void setParentSlot(GameObjBase* slot) { parentSlot = slot; }
    GameObjBase* getParentSlot() const { return parentSlot; }
    void setChip(GameObjBase* block) { chip = block; }
    GameObjBase* getChip() const { return chip; }
    void setNearSlot(int dir, GameObjBase* slot);
    // Null at the board's edge and for a direction outside 1-8.
    GameObjBase* getNearSlot(int dir) const;
    // Moves the object into `slot` (null: out of any cell), keeping both sides of the pair in step.
    void updataParentSlot(GameObjBase* slot);

protected:
    GameObjBase* parentSlot = nullptr;
    GameObjBase* chip = nullptr;
    // Index 0 is unused, so the directions index it directly.
    GameObjBase* nearSlot[9] = {};
};
