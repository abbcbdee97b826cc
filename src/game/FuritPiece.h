// A fragment thrown by a popping block: it flies under gravity, bounces inside the board's box, rests on
// the floor for a few seconds and fades away.
#pragma once

#include "game/GameObjBase.h"

class FuritPiece : public GameObjBase {
public:
    static constexpr int TYPE = 11;
    // Action ids; all share pool 1.
    static constexpr int REST = 1;
    static constexpr int FADE = 3;
    static constexpr int FLY = 26;

    explicit FuritPiece(int id);

    void init(INIT_OBJ_DATA& data) override;
    void updata(int) override { updataAction(); }
    void draw() override { drawAction(); }
    int getType() override { return TYPE; }
    // Fragments never hold up the end of a level.
    bool isStop() override { return true; }
};
