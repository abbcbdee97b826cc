// One placement in a frame: an item placed with the values of its FFrameItemData. It saves the caller's
// matrix in its own slot while the placed item draws or tests, so the tree walk needs no stack and
// allocates nothing; a placement is therefore never entered twice at once (the reader rejects cycles).
#pragma once

#include "sprite/FObject.h"
#include "sprite/SP_PROPERTY.h"

class BoxCollide;
class FFrameItemData;
class FItem;
class FSprite;
class GLMatrix;

class FFrameItem : public FObject {
public:
    // Neither is owned.
    FFrameItem(FItem* item, FFrameItemData* data);

    void init(float x, float y, int frame, int flip, GLMatrix* m);
    void draw(float x, float y, int frame, int flip, GLMatrix* m, SP_PROPERTY p);
    int isOver(int frame);
    // Hit areas are those of the unmirrored layout: the flip is passed on but not applied.
    int isCollision(float x, float y, int frame, int flip, GLMatrix* m, BoxCollide* box);
    int isCollision(float x, float y, int frame, int flip, GLMatrix* m, FSprite* other);
    void openCollide(int frame, int id, int unused);
    void openCollide(int frame, int id);
    void closeCollide(int frame, int id);
    // Places `item` instead when the placed item has this id.
    void changeItem(int id, FItem* item);

    void pushMatrix(const GLMatrix* m);
    void popMatrix(GLMatrix* m) const;

    FItem* getItem() const { return item_; }
    FFrameItemData* getData() const { return data_; }

    // m <- m x T(x, y, 0) x R(0, 0, rotateZ) x S(scaleX, scaleY, 0) x T(-x, -y, 0): rotation (degrees,
    // counter-clockwise) and scale about (x, y), bit for bit as the four products in place would leave it.
    // A matrix that is the identity or comes from placements has only rows 0 and 1 worked out, which is
    // what every sprite draw does. Shared with FSprite.
    static void multiplyAbout(GLMatrix* m, float x, float y, float rotateZ, float scaleX, float scaleY);
    // Truncation towards zero that saturates at the int range (and gives 0 for NaN), since offsets come
    // from files.
    static int whole(float v);

private:
    FItem* item_ = nullptr;
    FFrameItemData* data_ = nullptr;
    float saved_[16] = {};
};
