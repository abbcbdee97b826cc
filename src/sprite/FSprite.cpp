/*
 * Plays one motion of a soul at a time: setMotion picks the item, nextFrame moves the counter, and
 * the draw and hit tests hand both to that item. The forms without a matrix argument work in the
 * sprite's own matrix_, so each builds the transform, uses it and resets it. The overrides that
 * take a matrix serve a sprite placed inside another frame and leave that matrix to the caller.
 */
#include "sprite/FSprite.h"

#include "graphics/GLMatrix.h"
#include "sprite/FFrameItem.h"
#include "sprite/FMovieClip.h"
#include "sprite/FSpriteSoul.h"

FSprite::FSprite(FSpriteSoul* soul) : FSprite(0, soul) {
    if (soul_ != nullptr) {
        for (FItem* const item : soul_->getItemList()) {
            // Items without a key are left out: setMotion treats an empty name as "show nothing"
            // and never looks one up.
            if (!item->getKey().empty()) {
                motionNames_.push_back(item->getKey());
            }
        }
    }
}

FSprite::FSprite(const int id, FSpriteSoul* soul)
    : FItem(0, std::string()),
      spriteId_(id),
      defaultMotion_(new FMovieClip(-1, std::string())),
      soul_(soul),
      matrix_(new GLMatrix()) {
    // current_ starts at this sprite's own clip and falls back to it, so it is never null and the
    // forwarding methods need no check.
    current_ = defaultMotion_;
    if (soul_ != nullptr) {
        soul_->addReference();
    }
}

FSprite::~FSprite() {
    delete defaultMotion_;
    if (soul_ != nullptr) {
        soul_->removeReference();
        // The count drops before it is tested: with two sprites on one soul, the first to go
        // leaves 1 and the second reaches 0 and deletes it.
        if (soul_->getReference() < 1) {
            delete soul_;
        }
    }
    delete matrix_;
}

void FSprite::setMotion(const std::string& name) {
    if (name.empty()) {
        current_ = defaultMotion_;
        return;
    }
    // The name and the zeroed counter are stored before the lookup, so getMotion returns a name
    // even when the soul has no such item.
    motion_ = name;
    frame_ = 0;
    FItem* const item = soul_ != nullptr ? soul_->getItem(name) : nullptr;
    if (item == nullptr) {
        current_ = defaultMotion_;
        return;
    }
    current_ = item;
    buildMatrix(x_, y_, matrix_);
    current_->init(x_, y_, 0, flip_, matrix_);
    // buildMatrix multiplies onto what the matrix holds, so without this reset the next draw would
    // apply rotation and scale twice.
    resetMatrix();
}

int FSprite::nextFrame() {
    const int before = frame_;
    // Counts on past the int range instead of overflowing: frames wrap as unsigned anyway.
    frame_ = static_cast<int>(static_cast<unsigned int>(frame_) + 1u);
    return before;
}

bool FSprite::isOver() {
    return current_->isOver(frame_) != 0;
}

void FSprite::draw() {
    buildMatrix(x_, y_, matrix_);
    current_->draw(x_, y_, frame_, flip_, matrix_, property_);
    resetMatrix();
}

int FSprite::isCollision(BoxCollide* box) {
    buildMatrix(x_, y_, matrix_);
    const int hit = current_->isCollision(x_, y_, frame_, flip_, matrix_, box);
    resetMatrix();
    return hit;
}

void FSprite::init(const float x, const float y, const int frame, const int flip, GLMatrix* m) {
    current_->init(x, y, frame, flip, m);
}

void FSprite::draw(const float x, const float y, int, const int flip, GLMatrix* m, const SP_PROPERTY p) {
    // Unlike draw(), this changes the caller's matrix and does not restore it; the frame argument
    // is ignored in favour of frame_.
    buildMatrix(x, y, m);
    current_->draw(x, y, frame_, flip, m, p);
}

int FSprite::isOver(int) {
    // As a placed item the sprite reports being over at once, whatever its own motion is doing.
    return 1;
}

int FSprite::isCollision(const float x, const float y, const int frame, const int flip, GLMatrix* m,
                         BoxCollide* box) {
    return current_->isCollision(x, y, frame, flip, m, box);
}

int FSprite::isCollision(const float x, const float y, const int frame, const int flip, GLMatrix* m,
                         FSprite* other) {
    return current_->isCollision(x, y, frame, flip, m, other);
}

void FSprite::openCollide(const int frame, const int id, const int unused) {
    current_->openCollide(frame, id, unused);
}

void FSprite::openCollide(const int frame, const int id) {
    current_->openCollide(frame, id);
}

void FSprite::closeCollide(const int frame, const int id) {
    current_->closeCollide(frame, id);
}

void FSprite::changeItem(int, FItem*) {}

std::array<int, 4> FSprite::getCollisionRect(int) const {
    return {0, 0, 0, 0};
}

void FSprite::buildMatrix(const float x, const float y, GLMatrix* m) const {
    // The pivot (x, y) stays fixed: with x = 10 and a scale of 2, a point at 15 lands on 10 + 5 *
    // 2 = 20.
    FFrameItem::multiplyAbout(m, x, y, rotateZ_, scaleX_, scaleY_);
}

void FSprite::resetMatrix() {
    matrix_->populateZero();
    matrix_->populateIdentity();
}
