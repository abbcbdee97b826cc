// The frame-reuse room's comparison of two kept frames, without a GL: the rectangle the unmatched quads can
// touch, and the cases where only a whole redraw is sound.
#include "graphics/FrameDamage.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

namespace {

using graphics::DrawCall;
using graphics::QuadRef;

constexpr int kWidth = 640;
constexpr int kHeight = 960;

struct Rect {
    float x, y, w, h;
};

// One call of texture 1 with a flat quad for each rectangle; `depth` is the corners' w.
DrawCall callOf(const std::vector<Rect>& rects, const float depth = 1.0f) {
    DrawCall call;
    call.texture = 1;
    for (const Rect& r : rects) {
        for (const auto& corner :
             {std::array<float, 2>{r.x, r.y}, {r.x + r.w, r.y}, {r.x + r.w, r.y + r.h}, {r.x, r.y + r.h}}) {
            call.vertices.push_back(BatchVertex{corner[0], corner[1], 0, depth, 0, 0, 1, 1, 1, 1});
        }
        call.covers.push_back(graphics::kNoBox);
    }
    call.runs.push_back(graphics::Run{0, rects.size(), false});
    return call;
}

struct Found {
    bool inPart;
    std::array<int, 4> box;
};

Found damageBetween(const std::vector<DrawCall>& shown, const std::vector<DrawCall>& next) {
    std::vector<QuadRef> a;
    std::vector<QuadRef> b;
    graphics::listQuads(shown, a);
    graphics::listQuads(next, b);
    graphics::FrameDamage damage;
    Found found{false, {-1, -1, -1, -1}};
    found.inPart = damage.find(a, b, kWidth, kHeight, found.box.data());
    return found;
}

// Forty cells in a row, the same in both frames but where a case moves them.
std::vector<Rect> row() {
    std::vector<Rect> cells;
    for (int i = 0; i < 40; ++i) {
        cells.push_back(Rect{static_cast<float>(10 + 15 * i), 300, 12, 12});
    }
    return cells;
}

TEST(FrameDamage, TheRectangleHoldsWhatChangedAndOnlyThat) {
    struct Case {
        const char* what;
        std::vector<Rect> shown;
        std::vector<Rect> next;
        Found expected;
    };
    std::vector<Rect> moved = row();
    moved[7] = Rect{300, 600, 20, 20};
    // The last cell drawn first: the others still match in order, so only that cell counts.
    std::vector<Rect> lastFirst = row();
    lastFirst.insert(lastFirst.begin(), lastFirst.back());
    lastFirst.pop_back();
    const Case cases[] = {
        {"the same quads", row(), row(), {true, {0, 0, 0, 0}}},
        // Both places of the moved cell, a pixel more each way.
        {"one cell moved", row(), moved, {true, {114, 299, 321, 621}}},
        {"the last cell drawn first", row(), lastFirst, {true, {594, 299, 608, 313}}},
        {"a quad gone", {{100, 100, 20, 20}, {0, 0, 5, 5}}, {{100, 100, 20, 20}}, {true, {0, 0, 6, 6}}},
        {"a new quad over the whole surface", row(), {{0, 0, 640, 960}}, {false, {-1, -1, -1, -1}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Found found = damageBetween({callOf(c.shown)}, {callOf(c.next)});
        EXPECT_EQ(found.inPart, c.expected.inPart);
        if (c.expected.inPart) {
            EXPECT_EQ(found.box, c.expected.box);
        }
    }
}

TEST(FrameDamage, AQuadThatIsNotFlatAsksForAWholeRedraw) {
    const Found found = damageBetween({callOf(row())}, {callOf(row()), callOf({{50, 50, 4, 4}}, 2.0f)});
    EXPECT_FALSE(found.inPart);
}

}  // namespace
