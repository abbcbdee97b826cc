// What a frame holds besides its placements: the box of its collision polygons, which it owns. Made by
// FOpenSprite; the frame places the box at every draw and hit test.
#pragma once

#include "sprite/FObject.h"

class BoxCollide;

class FFrameData : public FObject {
public:
    explicit FFrameData(BoxCollide* box);
    ~FFrameData() override;

    BoxCollide* getBox() const { return box_; }

private:
    BoxCollide* box_ = nullptr;
};
