/*
 * Decides whether two polygons overlap by looking for an axis on which their projections lie
 * apart. Each test first works out the world vertices and edge normals of both from their present
 * offset and matrix, then projects both outlines onto the normals of each. These results stay in
 * the polygons' own buffers, so a test writes to both operands.
 */
#include "sprite/PolygonCollide.h"

#include <algorithm>
#include <utility>

#include "graphics/Kazmath.h"

PolygonCollide::PolygonCollide(const int dataID, std::vector<Vec2*> vertices)
    : vertices_(std::move(vertices)) {
    this->dataID = dataID;
    // Nulls go before the buffers are sized: refresh() dereferences every pointer, and the three
    // lists share one index.
    vertices_.erase(std::remove(vertices_.begin(), vertices_.end(), nullptr), vertices_.end());
    world_.resize(vertices_.size());
    normals_.resize(vertices_.size());
}

PolygonCollide::~PolygonCollide() {
    for (const Vec2* const v : vertices_) {
        delete v;
    }
}

bool PolygonCollide::isCollide(CollideBase* other) {
    if (other == nullptr || other->getType() != TYPE) {
        return false;
    }
    // The type says polygon; only a polygon itself says it is one, which refuses an impostor of another
    // class.
    PolygonCollide* const polygon = other->asPolygon();
    return polygon != nullptr && isPolygonAndPolygon(this, polygon);
}

bool PolygonCollide::isPolygonAndPolygon(PolygonCollide* a, PolygonCollide* b) {
    if (a->vertices_.empty() || b->vertices_.empty()) {
        return false;
    }
    a->refresh();
    b->refresh();
    for (const PolygonCollide* const owner : {a, b}) {
        for (const Vec2& axis : owner->normals_) {
            int minA = 0;
            int maxA = 0;
            int minB = 0;
            int maxB = 0;
            a->project(axis, minA, maxA);
            b->project(axis, minB, maxB);
            // Measured from the interval that starts lower: [0, 10] and [12, 20] give 12 - 10 = 2,
            // apart; [0, 10] and [5, 8] give -5, overlapping.
            const int gap = (minA < minB) ? minB - maxA : minA - maxB;
            // Touching intervals (gap 0) still count as a collision.
            if (gap > 0) {
                return false;
            }
        }
    }
    return true;
}

void PolygonCollide::refresh() {
    const float* const m = (matrix != nullptr ? matrix : &identityMatrix)->mat;
    for (size_t i = 0; i < vertices_.size(); ++i) {
        float wx = vertices_[i]->x + x;
        float wy = vertices_[i]->y + y;
        float wz = 1.0f;
        Kazmath::kmVec3Mat4Multiply(wx, wy, wz, m);
        world_[i] = Vec2(wx, wy);
    }
    // A second pass, because the last edge wraps round to vertex 0. An edge (10, 0) gives (0, -10)
    // before normalizing.
    for (size_t i = 0; i < world_.size(); ++i) {
        const Vec2& from = world_[i];
        const Vec2& to = world_[(i + 1) % world_.size()];
        const int ex = static_cast<int>(to.x - from.x);
        const int ey = static_cast<int>(to.y - from.y);
        normals_[i] = Vec2(static_cast<float>(ey), static_cast<float>(-ex));
        normals_[i].normalize();
    }
}

void PolygonCollide::project(const Vec2& axis, int& min, int& max) const {
    // Needs at least one vertex, which isPolygonAndPolygon() checks first. Starting from 0 instead
    // would stretch the interval to the origin.
    min = static_cast<int>(world_[0].dot(&axis));
    max = min;
    for (const Vec2& v : world_) {
        const int p = static_cast<int>(v.dot(&axis));
        if (p < min) {
            min = p;
        } else if (p > max) {
            max = p;
        }
    }
}
