// Shared by the fragment and touch-gravity tests: a round with no board, fragments launched by hand, and
// bare blocks placed exactly where a test needs them.
#pragma once

#include <gtest/gtest.h>

#include "GameKit.h"
#include "game/FuritPiece.h"
#include "game/GameObjBase.h"
#include "game/ObjControl.h"
#include "game/PopBubble.h"
#include "scene/Scene.h"

namespace fragmentkit {

// A block as the touch gravity sees it: a block's type at a fixed place, letting go of its display offset in
// its own update as the board's blocks do.
class BareBlock : public GameObjBase {
public:
    void updata(int) override { updataGravity(); }
    void draw() override {}
    int getType() override { return PopBubble::TYPE; }
};

class FragmentTest : public gamekit::GameTest {
protected:
    // The round stand-in alone: it updates and draws the registry, with no board dealing blocks.
    void startEmptyRound() {
        round_ = new gamekit::TestRound;
        Scene::addLayer(round_);
    }

    // A fragment as a popping block makes it, then turned to fly at `runAngle`: its flight's start draws a
    // random direction, so the direction is set once the flight has started.
    static FuritPiece* launch(const float x, const float y, const float runAngle, const float speed) {
        auto* const piece = static_cast<FuritPiece*>(ObjControl::buildGameObj(new FuritPiece(1)));
        INIT_OBJ_DATA data;
        data.x = static_cast<int>(x);
        data.y = static_cast<int>(y);
        data.spriteID = 1000;
        data.color = 1;
        data.angle = 90;
        data.speed = speed;
        data.scale = 0.1f;
        data.motion = "stand";
        piece->init(data);
        piece->x = x;
        piece->y = y;
        piece->runAngle = runAngle;
        return piece;
    }

    static BareBlock* placeBlock(const float x, const float y) {
        auto* const block = static_cast<BareBlock*>(ObjControl::buildGameObj(new BareBlock));
        block->x = x;
        block->y = y;
        return block;
    }
};

}  // namespace fragmentkit
