// The collision shapes of one sprite frame, or a point probe, placed at one position. Every hit test of
// the game is a probe box tested against a frame's box.
#pragma once

#include <vector>

#include "sprite/CollideBase.h"

class BoxCollide {
public:
    // Takes the shapes over (null pointers are dropped) and deletes them with the box.
    explicit BoxCollide(std::vector<CollideBase*> shapes);
    // A point probe: a 1 x 1 diagonal segment from (x, y), data id 0.
    BoxCollide(int x, int y);
    ~BoxCollide();
    BoxCollide(const BoxCollide&) = delete;
    BoxCollide& operator=(const BoxCollide&) = delete;

    void setX(int x) { x_ = x; }
    void setY(int y) { y_ = y; }
    int getX() const { return x_; }
    int getY() const { return y_; }
    // Not owned; given to every shape.
    void setMatrix(GLMatrix* m);

    // Places every unlocked shape at the box's position, last to first.
    void draw();
    // The first shape of `other` that collides with one of ours, both lists walked from last to first
    // (ours outside); null if none does.
    CollideBase* isCollide(BoxCollide* other);
    std::vector<CollideBase*> getCollideList() const { return shapes_; }

    void closeCollide();
    void openCollide();
    void openCollide(int id);

private:
    int x_ = 0;
    int y_ = 0;
    std::vector<CollideBase*> shapes_;
};
