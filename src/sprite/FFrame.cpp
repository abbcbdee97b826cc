/*
 * Passes calls on to the frame's placements in list order; drawing, hit tests and collision locks
 * then also involve the frame's own box, if it has one. That box has no lasting position:
 * placeBox() sets it anew before each use and refuses values out of range, which then count as no
 * hit.
 */
#include "sprite/FFrame.h"

#include <cmath>
#include <utility>

#include "graphics/GLMatrix.h"
#include "sprite/BoxCollide.h"
#include "sprite/FFrameData.h"
#include "sprite/FFrameItem.h"
#include "sprite/FSprite.h"

FFrame::FFrame(std::vector<FFrameItem*> items, FFrameData* data) : items_(std::move(items)), data_(data) {}

void FFrame::init(const float x, const float y, const int frame, const int flip, GLMatrix* m) {
    for (FFrameItem* const item : items_) {
        item->init(x, y, frame, flip, m);
    }
}

void FFrame::draw(const float x, const float y, const int frame, const int flip, GLMatrix* m,
                  const SP_PROPERTY p) {
    for (FFrameItem* const item : items_) {
        item->draw(x, y, frame, flip, m, p);
    }
    BoxCollide* const box = data_ != nullptr ? data_->getBox() : nullptr;
    if (box != nullptr && placeBox(box, x, y, m)) {
        box->draw();
    }
}

int FFrame::isOver(const int frame) {
    // One unfinished placement is enough for 0; a frame without placements is over at once.
    for (FFrameItem* const item : items_) {
        if (!item->isOver(frame)) {
            return 0;
        }
    }
    return 1;
}

int FFrame::isCollision(const float x, const float y, const int frame, const int flip, GLMatrix* m,
                        BoxCollide* box) {
    for (FFrameItem* const item : items_) {
        const int hit = item->isCollision(x, y, frame, flip, m, box);
        if (hit != 0) {
            return hit;
        }
    }
    BoxCollide* const own = data_ != nullptr ? data_->getBox() : nullptr;
    // Only the frame's own box is placed here; the probe keeps the position and matrix its caller
    // gave it.
    if (own == nullptr || box == nullptr || !placeBox(own, x, y, m)) {
        return 0;
    }
    return own->isCollide(box) != nullptr ? 1 : 0;
}

int FFrame::isCollision(const float x, const float y, const int frame, const int flip, GLMatrix* m,
                        FSprite* other) {
    for (FFrameItem* const item : items_) {
        const int hit = item->isCollision(x, y, frame, flip, m, other);
        if (hit != 0) {
            return hit;
        }
    }
    BoxCollide* const own = data_ != nullptr ? data_->getBox() : nullptr;
    if (own == nullptr || other == nullptr || own->getCollideList().empty() || !placeBox(own, x, y, m)) {
        return 0;
    }
    // The roles turn round: the frame's box, already placed, becomes the probe that the other
    // sprite is tested against.
    return other->isCollision(own);
}

void FFrame::openCollide(const int frame, const int id, const int unused) {
    for (FFrameItem* const item : items_) {
        item->openCollide(frame, id, unused);
    }
    if (data_ != nullptr && data_->getBox() != nullptr) {
        // Unlocks just the shapes whose data id matches; the placements have already been given
        // the same id.
        data_->getBox()->openCollide(id);
    }
}

void FFrame::openCollide(const int frame, const int id) {
    for (FFrameItem* const item : items_) {
        item->openCollide(frame, id);
    }
    if (data_ != nullptr && data_->getBox() != nullptr) {
        data_->getBox()->openCollide(id);
    }
}

void FFrame::closeCollide(const int frame, const int id) {
    for (FFrameItem* const item : items_) {
        item->closeCollide(frame, id);
    }
    if (data_ != nullptr && data_->getBox() != nullptr) {
        // The id counts only for the placements: the frame's own box locks all its shapes.
        data_->getBox()->closeCollide();
    }
}

void FFrame::changeItem(const int id, FItem* item) {
    for (FFrameItem* const placement : items_) {
        placement->changeItem(id, item);
    }
}

bool FFrame::placeBox(BoxCollide* box, const float x, const float y, GLMatrix* m) const {
    // Written as a negated <= so that NaN, which fails every comparison, is refused too. The limit
    // itself passes: 10000 is accepted, 10001 is not. It also keeps the casts to int below within
    // range.
    if (!(std::fabs(x) <= MAX_PLACEMENT && std::fabs(y) <= MAX_PLACEMENT) || m == nullptr) {
        return false;
    }
    for (const float element : m->mat) {
        if (!(std::fabs(element) <= MAX_PLACEMENT)) {
            return false;
        }
    }
    // The cast drops the fraction towards zero: 12.7 becomes 12 and -12.7 becomes -12.
    box->setX(static_cast<int>(x));
    box->setY(static_cast<int>(y));
    // The box refers to m itself, and FFrameItem changes its matrix in place, so the box has to be
    // drawn or tested before m changes again.
    box->setMatrix(m);
    return true;
}
