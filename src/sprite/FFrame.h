// One frame of a timeline item: the placements it draws in order (first lowest) and its frame data with
// the collision polygons. Made by FOpenSprite, owned by the sprite definition.
#pragma once

#include <vector>

#include "sprite/FObject.h"
#include "sprite/SP_PROPERTY.h"

class BoxCollide;
class FFrameData;
class FFrameItem;
class FItem;
class FSprite;
class GLMatrix;

class FFrame : public FObject {
public:
    // Neither the placements nor the data are owned.
    FFrame(std::vector<FFrameItem*> items, FFrameData* data);

    void init(float x, float y, int frame, int flip, GLMatrix* m);
    // Every placement starts from the frame's p, not from its predecessor's; then the polygons are placed.
    void draw(float x, float y, int frame, int flip, GLMatrix* m, SP_PROPERTY p);
    int isOver(int frame);
    // The first placement that hits, else the frame's own polygons against `box`.
    int isCollision(float x, float y, int frame, int flip, GLMatrix* m, BoxCollide* box);
    int isCollision(float x, float y, int frame, int flip, GLMatrix* m, FSprite* other);
    void openCollide(int frame, int id, int unused);
    void openCollide(int frame, int id);
    void closeCollide(int frame, int id);
    void changeItem(int id, FItem* item);

    const std::vector<FFrameItem*>& getFrameItems() const { return items_; }
    FFrameData* getFrameData() const { return data_; }

    // Placements and matrices further out than this never hit: the polygon test works in ints, and no
    // screen is anywhere near this size.
    static constexpr float MAX_PLACEMENT = 10000.0f;

private:
    // Gives the box the frame's position and matrix; false when they are out of the range above.
    bool placeBox(BoxCollide* box, float x, float y, GLMatrix* m) const;

    std::vector<FFrameItem*> items_;
    FFrameData* data_ = nullptr;
};
