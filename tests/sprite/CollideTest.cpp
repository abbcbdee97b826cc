#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "graphics/GLMatrix.h"
#include "graphics/Kazmath.h"
#include "graphics/Vec2.h"
#include "sprite/BoxCollide.h"
#include "sprite/CollideBase.h"
#include "sprite/PolygonCollide.h"

namespace {

struct Point {
    float x, y;
};

PolygonCollide* polygon(const std::vector<Point>& points, const int dataID = 0) {
    std::vector<Vec2*> vertices;
    for (const Point p : points) {
        vertices.push_back(new Vec2(p.x, p.y));
    }
    return new PolygonCollide(dataID, vertices);
}

// x0 .. x1 by y0 .. y1, counter-clockwise.
PolygonCollide* rect(const float x0, const float y0, const float x1, const float y1, const int dataID = 0) {
    return polygon({{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}}, dataID);
}

bool probeHits(BoxCollide& frame, const int x, const int y) {
    BoxCollide probe(x, y);
    return probe.isCollide(&frame) != nullptr;
}

// A square polygon in every respect but its type.
class TypedSquare : public PolygonCollide {
public:
    explicit TypedSquare(const int type)
        : PolygonCollide(0, {new Vec2(0, 0), new Vec2(10, 0), new Vec2(10, 10), new Vec2(0, 10)}),
          type_(type) {}
    int getType() const override { return type_; }

private:
    int type_;
};

// Says it is a polygon but is not one.
class Impostor : public CollideBase {
public:
    void draw() override {}
    int getType() const override { return PolygonCollide::TYPE; }
    bool isCollide(CollideBase*) override { return true; }
};

}  // namespace

TEST(PolygonCollide, ProbeOnAVertexCollidesAndTenUnitsOutsideAnEdgeDoesNot) {
    struct Case {
        std::vector<Point> outline;
        int boxX, boxY;
    };
    const Case cases[] = {
        {{{0, 0}, {100, 0}, {100, 100}, {0, 100}}, 0, 0},
        {{{0, 0}, {100, 0}, {0, 100}}, 40, -30},
        {{{0, 0}, {60, -20}, {120, 40}, {50, 90}, {-10, 50}}, 300, 200},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.outline.size() << " vertices");
        BoxCollide frame({polygon(c.outline)});
        frame.setX(c.boxX);
        frame.setY(c.boxY);
        const size_t n = c.outline.size();
        for (size_t i = 0; i < n; ++i) {
            const Point from = c.outline[i];
            const Point to = c.outline[(i + 1) % n];
            SCOPED_TRACE(testing::Message() << "vertex " << i);
            EXPECT_TRUE(
                probeHits(frame, static_cast<int>(from.x) + c.boxX, static_cast<int>(from.y) + c.boxY));

            // The outward normal of a counter-clockwise edge is (ey, -ex).
            const float ex = to.x - from.x;
            const float ey = to.y - from.y;
            const float length = std::sqrt(ex * ex + ey * ey);
            const float mx = (from.x + to.x) / 2 + c.boxX;
            const float my = (from.y + to.y) / 2 + c.boxY;
            EXPECT_FALSE(probeHits(frame, static_cast<int>(std::lround(mx + 10 * ey / length)),
                                   static_cast<int>(std::lround(my - 10 * ex / length))));
            EXPECT_TRUE(probeHits(frame, static_cast<int>(std::lround(mx - 3 * ey / length)),
                                  static_cast<int>(std::lround(my + 3 * ex / length))));
        }
    }
}

TEST(PolygonCollide, TouchingCountsAndProjectionsAreTruncatedTowardsZero) {
    // Two rectangles side by side along x, the second starting at `left2`.
    struct Case {
        float right1, left2;
        bool collide;
    };
    for (const Case c : {Case{10, 10, true},      // touching: gap 0
                         {10, 11, false},         // gap 1
                         {10.2f, 10.8f, true},    // both truncate to 10
                         {10.9f, 11.0f, false},   // 10 and 11
                         {-0.5f, 0.5f, true}}) {  // both truncate to 0, where flooring would part them
        SCOPED_TRACE(testing::Message() << c.right1 << " / " << c.left2);
        PolygonCollide a(
            0, {new Vec2(-20, 0), new Vec2(c.right1, 0), new Vec2(c.right1, 10), new Vec2(-20, 10)});
        PolygonCollide b(0, {new Vec2(c.left2, 0), new Vec2(30, 0), new Vec2(30, 10), new Vec2(c.left2, 10)});
        EXPECT_EQ(a.isCollide(&b), c.collide);
        EXPECT_EQ(b.isCollide(&a), c.collide);
    }
}

TEST(PolygonCollide, ShapesOfAnotherTypeNeverCollide) {
    PolygonCollide square(0, {new Vec2(0, 0), new Vec2(10, 0), new Vec2(10, 10), new Vec2(0, 10)});
    for (const int type : {0, 1, 3, 5}) {
        TypedSquare other(type);
        EXPECT_FALSE(square.isCollide(&other)) << type;
        BoxCollide frame({rect(0, 0, 10, 10)});
        BoxCollide others({new TypedSquare(type)});
        EXPECT_EQ(frame.isCollide(&others), nullptr) << type;
    }
    TypedSquare same(PolygonCollide::TYPE);
    EXPECT_TRUE(square.isCollide(&same));
    Impostor impostor;
    EXPECT_FALSE(square.isCollide(&impostor));
}

TEST(PolygonCollide, EitherPolygonsEdgesCanSeparate) {
    // Only the triangle's slanted edge separates these two; the square's axes see overlaps.
    PolygonCollide triangle(0, {new Vec2(0, 0), new Vec2(10, 0), new Vec2(0, 10)});
    PolygonCollide square(0, {new Vec2(8, 8), new Vec2(12, 8), new Vec2(12, 12), new Vec2(8, 12)});
    EXPECT_FALSE(triangle.isCollide(&square));
    EXPECT_FALSE(square.isCollide(&triangle));
    square.x = -5;
    square.y = -5;
    EXPECT_TRUE(triangle.isCollide(&square));
    EXPECT_TRUE(square.isCollide(&triangle));
}

TEST(BoxCollide, ThePointProbeReachesOneUnitUpAndRight) {
    BoxCollide frame({rect(10, 10, 20, 20)});
    struct Case {
        int x, y;
        bool hit;
    };
    for (const Case c : {Case{9, 15, true},
                         {8, 15, false},
                         {15, 9, true},
                         {15, 8, false},
                         {9, 9, true},
                         {20, 20, true},
                         {21, 15, false},
                         {15, 21, false},
                         {8, 9, false}}) {
        EXPECT_EQ(probeHits(frame, c.x, c.y), c.hit) << c.x << "," << c.y;
    }
}

TEST(PolygonCollide, TheOffsetIsAddedBeforeTheMatrixIsApplied) {
    // Local 0..10 square, box at (5, 0), scaled by 2: x spans 10..30 (20..25 if the offset came after).
    GLMatrix scale;
    scale.populateFromScale({2, 2, 1});
    BoxCollide frame({rect(0, 0, 10, 10)});
    frame.setX(5);
    frame.setMatrix(&scale);
    struct Case {
        int x, y;
        bool hit;
    };
    for (const Case c :
         {Case{28, 10, true}, {12, 18, true}, {5, 10, false}, {31, 10, false}, {20, 21, false}}) {
        EXPECT_EQ(probeHits(frame, c.x, c.y), c.hit) << c.x << "," << c.y;
    }
}

TEST(PolygonCollide, ProbesFollowARotatedAndScaledPolygon) {
    // A 100 x 100 square around the origin, stretched to 200 x 100, turned by 45 degrees and moved to
    // (200, 300): the sprite matrix of a turned frame.
    GLMatrix translation;
    translation.populateFromTranslation({200, 300, 0});
    GLMatrix rotation;
    rotation.populateFromRotation({0, 0, 45});
    GLMatrix scale;
    scale.populateFromScale({2, 1, 1});
    GLMatrix m = translation;
    Kazmath::kmMat4Multiply(m.mat, m.mat, rotation.mat);
    Kazmath::kmMat4Multiply(m.mat, m.mat, scale.mat);

    BoxCollide frame({rect(-50, -50, 50, 50)});
    frame.setMatrix(&m);
    const float d = std::sqrt(0.5f);
    struct Case {
        float along, across;  // in the turned frame: along its long side, across it
        bool hit;
    };
    for (const Case c : {Case{0, 0, true},
                         {90, 0, true},
                         {-90, 30, true},
                         {0, 40, true},
                         {110, 0, false},
                         {0, 60, false},
                         {-60, -70, false},
                         {90, -30, true}}) {
        const int x = static_cast<int>(std::lround(200 + c.along * d - c.across * d));
        const int y = static_cast<int>(std::lround(300 + c.along * d + c.across * d));
        EXPECT_EQ(probeHits(frame, x, y), c.hit) << c.along << "," << c.across;
    }
    // Inside the unturned rectangle, outside the turned one.
    EXPECT_FALSE(probeHits(frame, 290, 300));
}

TEST(BoxCollide, LockedShapesNeverCollide) {
    struct Case {
        bool closeA, closeB, collide;
    };
    for (const Case c :
         {Case{false, false, true}, {true, false, false}, {false, true, false}, {true, true, false}}) {
        SCOPED_TRACE(testing::Message() << c.closeA << c.closeB);
        BoxCollide a({rect(0, 0, 10, 10), rect(20, 0, 30, 10)});
        BoxCollide b({rect(5, 5, 25, 8)});
        if (c.closeA) {
            a.closeCollide();
        }
        if (c.closeB) {
            b.closeCollide();
        }
        EXPECT_EQ(a.isCollide(&b) != nullptr, c.collide);
        EXPECT_EQ(b.isCollide(&a) != nullptr, c.collide);
        a.openCollide();
        b.openCollide();
        EXPECT_NE(a.isCollide(&b), nullptr);
    }
}

TEST(BoxCollide, OpenCollideByIdUnlocksOnlyThatId) {
    BoxCollide frame({rect(0, 0, 10, 10, 1), rect(20, 0, 30, 10, 2), rect(40, 0, 50, 10, 1)});
    frame.closeCollide();
    frame.openCollide(1);
    const std::vector<CollideBase*> shapes = frame.getCollideList();
    ASSERT_EQ(shapes.size(), 3u);
    EXPECT_FALSE(shapes[0]->locked);
    EXPECT_TRUE(shapes[1]->locked);
    EXPECT_FALSE(shapes[2]->locked);

    BoxCollide probe(5, 5);
    EXPECT_EQ(probe.isCollide(&frame), shapes[0]);
    probe.setX(25);
    EXPECT_EQ(probe.isCollide(&frame), nullptr);
    probe.setX(45);
    EXPECT_EQ(probe.isCollide(&frame), shapes[2]);
}

TEST(BoxCollide, ListsAreWalkedFromLastToFirst) {
    // Three overlapping shapes: the last one that is open answers.
    BoxCollide frame({rect(0, 0, 20, 20, 0), rect(5, 5, 25, 25, 1), rect(8, 8, 30, 30, 2)});
    const std::vector<CollideBase*> shapes = frame.getCollideList();
    BoxCollide probe(10, 10);
    EXPECT_EQ(probe.isCollide(&frame), shapes[2]);
    shapes[2]->locked = true;
    EXPECT_EQ(probe.isCollide(&frame), shapes[1]);
    shapes[1]->locked = true;
    EXPECT_EQ(probe.isCollide(&frame), shapes[0]);

    // Our own list is the outer loop: our last shape meets only their first, our first only their last,
    // so their first is found.
    BoxCollide ours({rect(100, 0, 110, 10), rect(0, 0, 10, 10)});
    BoxCollide theirs({rect(5, 5, 15, 15), rect(105, 5, 115, 15)});
    EXPECT_EQ(ours.isCollide(&theirs), theirs.getCollideList()[0]);
    EXPECT_EQ(theirs.isCollide(&ours), ours.getCollideList()[0]);
}

TEST(BoxCollide, PlacingMovesOnlyUnlockedShapesAndTestingUsesEachBoxsPosition) {
    BoxCollide frame({rect(0, 0, 10, 10, 1), rect(0, 0, 10, 10, 2)});
    frame.setX(100);
    frame.setY(-40);
    frame.getCollideList()[1]->locked = true;
    frame.draw();
    const std::vector<CollideBase*> shapes = frame.getCollideList();
    EXPECT_EQ(shapes[0]->x, 100);
    EXPECT_EQ(shapes[0]->y, -40);
    EXPECT_EQ(shapes[1]->x, 0);
    EXPECT_EQ(shapes[1]->y, 0);

    EXPECT_TRUE(probeHits(frame, 105, -35));
    EXPECT_FALSE(probeHits(frame, 5, 5));
}
