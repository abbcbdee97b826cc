// An image item of a sprite definition (kind 0): draws its image cell's texture at the placement point.
// Placed by the frames of timeline items; never hit by a collision test.
#pragma once

#include "sprite/FItem.h"

class FBitmap : public FItem {
public:
    static constexpr int TYPE = 0;

    FBitmap(int id, std::string key);

    void init(float x, float y, int frame, int flip, GLMatrix* m) override;
    // (x, y) is the image's top-left corner; flip 1 mirrors it to the left of that point.
    void draw(float x, float y, int frame, int flip, GLMatrix* m, SP_PROPERTY p) override;
    int isOver(int frame) override;
    int isCollision(float x, float y, int frame, int flip, GLMatrix* m, BoxCollide* box) override;
    int isCollision(float x, float y, int frame, int flip, GLMatrix* m, FSprite* other) override;
    void openCollide(int frame, int id, int unused) override;
    void openCollide(int frame, int id) override;
    void closeCollide(int frame, int id) override;
    void changeItem(int id, FItem* item) override;
    int getType() override { return TYPE; }
    // Nothing in the game asks for it; an all-zero left, top, width, height.
    std::array<int, 4> getCollisionRect(int frame) const;
};
