// The base of the drawable items of a sprite definition (images, timelines) and of the sprite instance
// itself. The frame walk of drawing and hit-testing goes through these virtual operations.
#pragma once

#include <array>
#include <string>
#include <utility>
#include <vector>

#include "sprite/FObject.h"
#include "sprite/SP_PROPERTY.h"

class BoxCollide;
class FFrame;
class FPixel;
class FSprite;
class GLMatrix;

class FItem : public FObject {
public:
    FItem(int id, std::string key);
    ~FItem() override = default;

    // Timelines prepare their frame k; nothing that drawing or testing reads.
    virtual void init(float x, float y, int frame, int flip, GLMatrix* m);
    virtual void draw(float x, float y, int frame, int flip, GLMatrix* m, SP_PROPERTY p);
    virtual int isOver(int frame);
    virtual int isCollision(float x, float y, int frame, int flip, GLMatrix* m, BoxCollide* box);
    virtual int isCollision(float x, float y, int frame, int flip, GLMatrix* m, FSprite* other);
    virtual void openCollide(int frame, int id, int unused);
    virtual void openCollide(int frame, int id);
    virtual void closeCollide(int frame, int id);
    // Every placement of this item's frames that places an item with `id` places `item` instead.
    virtual void changeItem(int id, FItem* item);
    virtual int getType();

    int getID() const { return id_; }
    std::string getKey() const { return key_; }
    void setPixel(FPixel* pixel) { pixel_ = pixel; }
    FPixel* getPixel() const { return pixel_; }
    // Replaces the list; the frames belong to the sprite definition.
    void setFrameList(std::vector<FFrame*> frames) { frameList_ = std::move(frames); }
    const std::vector<FFrame*>& getFrameList() const { return frameList_; }

protected:
    // Frame (k mod n) with k taken as unsigned, so a counter that wrapped still picks a frame; null when
    // the item has no frames.
    FFrame* frameAt(int k) const;
    // k mod n as a counter that the frames below count on.
    int reduced(int k) const;
    // The common part of the timeline kinds; they differ only in the counter they hand down.
    void drawFrames(float x, float y, int frame, int flip, GLMatrix* m, SP_PROPERTY p);
    int isOverFrames(int frame);

    std::vector<FFrame*> frameList_;
    FPixel* pixel_ = nullptr;
    int id_ = 0;
    std::string key_;
};
