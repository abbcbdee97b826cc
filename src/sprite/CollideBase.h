// The abstract collision shape: a local outline placed by an offset and then a matrix. BoxCollide holds
// them; the sprite runtime places them at every draw and hit test.
#pragma once

#include "graphics/GLMatrix.h"

class PolygonCollide;

class CollideBase {
public:
    virtual void draw() = 0;
    virtual int getType() const = 0;
    virtual bool isCollide(CollideBase* other) = 0;
    virtual ~CollideBase() = default;
    // The shape as a polygon, or null: the type id alone would let a shape of another class that claims
    // the polygon's id be read as one.
    virtual PolygonCollide* asPolygon() { return nullptr; }

    // Shared by every shape that has not been given a matrix; never changed.
    static GLMatrix identityMatrix;

    // The placement offset, added to the local coordinates before the matrix is applied.
    int x = 0;
    int y = 0;
    // Not owned: the sprite that places the shape keeps it alive.
    GLMatrix* matrix = &identityMatrix;
    // Lets a box unlock some of its shapes selectively.
    int dataID = 0;
    // Skipped by placing and testing.
    bool locked = false;
};
