/*
 * Plays a timeline by choosing the frame at the wrapped counter and forwarding each call to it.
 * Drawing and the over test come from the shared FItem helpers; hit tests and collide calls pass
 * the counter on as received. An empty timeline yields no hit and ignores the rest.
 */
#include "sprite/FMovieClip.h"

#include <utility>

#include "sprite/FFrame.h"

FMovieClip::FMovieClip(const int id, std::string key) : FItem(id, std::move(key)) {}

void FMovieClip::init(const float x, const float y, const int frame, const int flip, GLMatrix* m) {
    FFrame* const f = frameAt(frame);
    if (f != nullptr) {
        // Preparation hands down the wrapped counter, so with 4 frames and counter 10 the frame is
        // given 2.
        f->init(x, y, reduced(frame), flip, m);
    }
}

void FMovieClip::draw(const float x, const float y, const int frame, const int flip, GLMatrix* m,
                      const SP_PROPERTY p) {
    drawFrames(x, y, frame, flip, m, p);
}

int FMovieClip::isOver(const int frame) {
    return isOverFrames(frame);
}

// The wrapped counter serves just to choose the frame: with 4 frames and counter 10, frame 2 is
// tested but is handed 10.
int FMovieClip::isCollision(const float x, const float y, const int frame, const int flip, GLMatrix* m,
                            BoxCollide* box) {
    FFrame* const f = frameAt(frame);
    return f != nullptr ? f->isCollision(x, y, frame, flip, m, box) : 0;
}

int FMovieClip::isCollision(const float x, const float y, const int frame, const int flip, GLMatrix* m,
                            FSprite* other) {
    FFrame* const f = frameAt(frame);
    return f != nullptr ? f->isCollision(x, y, frame, flip, m, other) : 0;
}

void FMovieClip::openCollide(const int frame, const int id, const int unused) {
    FFrame* const f = frameAt(frame);
    if (f != nullptr) {
        f->openCollide(frame, id, unused);
    }
}

void FMovieClip::openCollide(const int frame, const int id) {
    FFrame* const f = frameAt(frame);
    if (f != nullptr) {
        f->openCollide(frame, id);
    }
}

void FMovieClip::closeCollide(const int frame, const int id) {
    FFrame* const f = frameAt(frame);
    if (f != nullptr) {
        f->closeCollide(frame, id);
    }
}

void FMovieClip::changeItem(const int id, FItem* item) {
    for (FFrame* const f : frameList_) {
        f->changeItem(id, item);
    }
}
