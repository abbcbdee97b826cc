/*
 * Hands one position and one matrix to a list of owned shapes and tests two such lists pair by
 * pair. The matrix reaches the shapes at once, the position only when draw() or isCollide() runs.
 * Locked shapes take no part in either.
 */
#include "sprite/BoxCollide.h"

#include <algorithm>
#include <utility>

#include "graphics/Vec2.h"
#include "sprite/PolygonCollide.h"

BoxCollide::BoxCollide(std::vector<CollideBase*> shapes) : shapes_(std::move(shapes)) {
    // The loops below dereference every entry without a check.
    shapes_.erase(std::remove(shapes_.begin(), shapes_.end(), nullptr), shapes_.end());
}

BoxCollide::BoxCollide(const int x, const int y)
    : x_(x), y_(y), shapes_{new PolygonCollide(0, {new Vec2(0.0f, 0.0f), new Vec2(1.0f, 1.0f)})} {}

BoxCollide::~BoxCollide() {
    for (const CollideBase* const shape : shapes_) {
        delete shape;
    }
}

void BoxCollide::setMatrix(GLMatrix* m) {
    for (CollideBase* const shape : shapes_) {
        // The shapes keep the pointer, so later changes to the matrix affect them too.
        shape->matrix = m;
    }
}

void BoxCollide::draw() {
    for (auto it = shapes_.rbegin(); it != shapes_.rend(); ++it) {
        CollideBase* const shape = *it;
        if (!shape->locked) {
            shape->x = x_;
            shape->y = y_;
            shape->draw();
        }
    }
}

CollideBase* BoxCollide::isCollide(BoxCollide* other) {
    if (other == nullptr) {
        return nullptr;
    }
    for (auto s = shapes_.rbegin(); s != shapes_.rend(); ++s) {
        for (auto o = other->shapes_.rbegin(); o != other->shapes_.rend(); ++o) {
            // A lock on either side rules the pair out. The rest are placed here, so the test
            // needs no earlier draw().
            if ((*s)->locked || (*o)->locked) {
                continue;
            }
            (*s)->x = x_;
            (*s)->y = y_;
            (*o)->x = other->x_;
            (*o)->y = other->y_;
            if ((*s)->isCollide(*o)) {
                return *o;
            }
        }
    }
    return nullptr;
}

void BoxCollide::closeCollide() {
    for (CollideBase* const shape : shapes_) {
        shape->locked = true;
    }
}

void BoxCollide::openCollide() {
    for (CollideBase* const shape : shapes_) {
        shape->locked = false;
    }
}

void BoxCollide::openCollide(const int id) {
    // Shapes with other ids keep their state; to leave one id active, call closeCollide() first.
    for (CollideBase* const shape : shapes_) {
        if (shape->dataID == id) {
            shape->locked = false;
        }
    }
}
