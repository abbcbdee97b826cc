// A coloured block in a cell: stands, falls or slides to a new cell, flashes for the idle hint and pops
// when its group is tapped or the level ends.
#pragma once

#include "game/GameObjBase.h"

class PopBubble : public GameObjBase {
public:
    static constexpr int TYPE = 5;
    // Action ids; all share pool 1.
    static constexpr int STAND = 1;
    static constexpr int DEAD = 3;
    static constexpr int FLASH = 9;
    static constexpr int FALL = 31;
    static constexpr float SPEED = 800.0f;

    explicit PopBubble(int id);

    void init(INIT_OBJ_DATA& data) override;
    void updata(int arg) override;
    void draw() override { drawAction(); }
    int getType() override { return TYPE; }
    // Standing; a block that falls, flashes or pops holds up the end of the level.
    bool isStop() override;
    // The block sprite kind of the block's colour: 1000 for colour 1 ... 1007 for colour 8.
    int getSpriteKind() const { return 999 + color; }
};
