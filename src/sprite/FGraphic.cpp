/*
 * Plays a timeline by picking the frame at the counter modulo the frame count and passing the call
 * to it. Drawing and the over test use the helpers shared through FItem, while the other calls
 * look the frame up here. With no frames, nothing is drawn or hit and collide calls have no
 * effect.
 */
#include "sprite/FGraphic.h"

#include <utility>

#include "sprite/FFrame.h"

FGraphic::FGraphic(const int id, std::string key) : FItem(id, std::move(key)) {}

void FGraphic::init(const float x, const float y, const int frame, const int flip, GLMatrix* m) {
    FFrame* const f = frameAt(frame);
    if (f != nullptr) {
        f->init(x, y, frame, flip, m);
    }
}

void FGraphic::draw(const float x, const float y, const int frame, const int flip, GLMatrix* m,
                    const SP_PROPERTY p) {
    drawFrames(x, y, frame, flip, m, p);
}

int FGraphic::isOver(const int frame) {
    return isOverFrames(frame);
}

// The frame gets the reduced counter: with 4 frames and counter 10, frame 2 is tested and is
// handed 2.
int FGraphic::isCollision(const float x, const float y, const int frame, const int flip, GLMatrix* m,
                          BoxCollide* box) {
    FFrame* const f = frameAt(frame);
    return f != nullptr ? f->isCollision(x, y, reduced(frame), flip, m, box) : 0;
}

int FGraphic::isCollision(const float x, const float y, const int frame, const int flip, GLMatrix* m,
                          FSprite* other) {
    FFrame* const f = frameAt(frame);
    return f != nullptr ? f->isCollision(x, y, reduced(frame), flip, m, other) : 0;
}

void FGraphic::openCollide(const int frame, const int id, const int unused) {
    FFrame* const f = frameAt(frame);
    if (f != nullptr) {
        f->openCollide(frame, id, unused);
    }
}

void FGraphic::openCollide(const int frame, const int id) {
    FFrame* const f = frameAt(frame);
    if (f != nullptr) {
        f->openCollide(frame, id);
    }
}

void FGraphic::closeCollide(const int frame, const int id) {
    FFrame* const f = frameAt(frame);
    if (f != nullptr) {
        f->closeCollide(frame, id);
    }
}

// Covers the whole list, not just the frame now shown, so the replacement holds as the counter
// moves on.
void FGraphic::changeItem(const int id, FItem* item) {
    for (FFrame* const f : frameList_) {
        f->changeItem(id, item);
    }
}
