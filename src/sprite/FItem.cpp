/*
 * Gives the item operations neutral defaults that do nothing or report no hit, and holds the frame
 * lookup that timeline kinds build on. The lookup wraps the counter round the frame list, and an
 * empty list is handled before each division.
 */
#include "sprite/FItem.h"

#include <utility>

#include "sprite/FFrame.h"

FItem::FItem(const int id, std::string key) : id_(id), key_(std::move(key)) {}

void FItem::init(float, float, int, int, GLMatrix*) {}

void FItem::draw(float, float, int, int, GLMatrix*, SP_PROPERTY) {}

// Without a timeline there is nothing to wait for, so the item counts as over at once.
int FItem::isOver(int) {
    return 1;
}

int FItem::isCollision(float, float, int, int, GLMatrix*, BoxCollide*) {
    return 0;
}

int FItem::isCollision(float, float, int, int, GLMatrix*, FSprite*) {
    return 0;
}

void FItem::openCollide(int, int, int) {}

void FItem::openCollide(int, int) {}

void FItem::closeCollide(int, int) {}

void FItem::changeItem(int, FItem*) {}

int FItem::getType() {
    return 0;
}

// Counter -1 becomes 4294967295, which with 4 frames picks frame 3; a signed remainder would give
// index -1.
FFrame* FItem::frameAt(const int k) const {
    if (frameList_.empty()) {
        return nullptr;
    }
    return frameList_[static_cast<unsigned int>(k) % frameList_.size()];
}

int FItem::reduced(const int k) const {
    if (frameList_.empty()) {
        return 0;
    }
    return static_cast<int>(static_cast<unsigned int>(k) % frameList_.size());
}

void FItem::drawFrames(const float x, const float y, const int frame, const int flip, GLMatrix* m,
                       const SP_PROPERTY p) {
    FFrame* const f = frameAt(frame);
    if (f != nullptr) {
        // The unreduced counter goes down, so nested timelines count on the same clock.
        f->draw(x, y, frame, flip, m, p);
    }
}

int FItem::isOverFrames(const int frame) {
    FFrame* const f = frameAt(frame);
    if (f == nullptr) {
        // Returning here also keeps size minus one from wrapping below.
        return 1;
    }
    const unsigned int last = static_cast<unsigned int>(frameList_.size()) - 1u;
    return f->isOver(frame) && static_cast<unsigned int>(frame) >= last ? 1 : 0;
}
