// A convex polygon tested against another by separating axes, in whole design units. The shape of every
// hit test: the polygons of a sprite frame and the point probe.
#pragma once

#include <vector>

#include "graphics/Vec2.h"
#include "sprite/CollideBase.h"

class PolygonCollide : public CollideBase {
public:
    static constexpr int TYPE = 2;

    // `vertices` are the local outline in order. The polygon takes the pointers over and deletes them: the
    // sprite file reader that makes them keeps no copy. Null pointers are dropped.
    PolygonCollide(int dataID, std::vector<Vec2*> vertices);
    ~PolygonCollide() override;
    PolygonCollide(const PolygonCollide&) = delete;
    PolygonCollide& operator=(const PolygonCollide&) = delete;

    void draw() override {}
    int getType() const override { return TYPE; }
    // False for any shape that is not a polygon, and for a polygon without vertices.
    bool isCollide(CollideBase* other) override;
    PolygonCollide* asPolygon() override { return this; }

    static bool isPolygonAndPolygon(PolygonCollide* a, PolygonCollide* b);

private:
    // Places the outline by the offset and the matrix and derives the edge normals from it.
    void refresh();
    // The [min, max] of the world vertices projected onto `axis`, each projection truncated to int.
    void project(const Vec2& axis, int& min, int& max) const;

    std::vector<Vec2*> vertices_;
    std::vector<Vec2> world_;
    std::vector<Vec2> normals_;
};
