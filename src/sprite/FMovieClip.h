// A timeline item of kind 2: its frames place other items, and the counter goes down unreduced to them.
// Also the empty default motion of every sprite (id -1, no frames: draws nothing, never hit, always over).
#pragma once

#include "sprite/FItem.h"

class FMovieClip : public FItem {
public:
    static constexpr int TYPE = 2;

    FMovieClip(int id, std::string key);

    void init(float x, float y, int frame, int flip, GLMatrix* m) override;
    void draw(float x, float y, int frame, int flip, GLMatrix* m, SP_PROPERTY p) override;
    // Over once the counter has reached the last frame and every placement of the frame shown is over.
    int isOver(int frame) override;
    int isCollision(float x, float y, int frame, int flip, GLMatrix* m, BoxCollide* box) override;
    int isCollision(float x, float y, int frame, int flip, GLMatrix* m, FSprite* other) override;
    void openCollide(int frame, int id, int unused) override;
    void openCollide(int frame, int id) override;
    void closeCollide(int frame, int id) override;
    void changeItem(int id, FItem* item) override;
    int getType() override { return TYPE; }
};
