// Hidden-quad culling of kept frames, without a GL: only quads wholly inside a later quad's opaque cover
// leave the frame, the runs and calls that held them shrink with them, and the draws they took are counted.
#include "graphics/HiddenQuads.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

namespace {

using graphics::Box;
using graphics::DrawCall;

struct Quad {
    float x, y, w, h;
    // Where it covers every pixel opaquely; kNoBox for none.
    Box cover;
    float depth;
};

Quad plain(const float x, const float y, const float w, const float h) {
    return Quad{x, y, w, h, graphics::kNoBox, 1.0f};
}

Quad opaque(const float x, const float y, const float w, const float h) {
    return Quad{x, y, w, h, Box{x, y, x + w, y + h}, 1.0f};
}

DrawCall callOf(const unsigned int texture, const std::vector<Quad>& quads) {
    DrawCall call;
    call.texture = texture;
    for (const Quad& q : quads) {
        for (const auto& corner :
             {std::array<float, 2>{q.x, q.y}, {q.x + q.w, q.y}, {q.x + q.w, q.y + q.h}, {q.x, q.y + q.h}}) {
            call.vertices.push_back(BatchVertex{corner[0], corner[1], 0, q.depth, 0, 0, 1, 1, 1, 1});
        }
        call.covers.push_back(q.cover);
    }
    call.runs.push_back(graphics::Run{0, quads.size(), false});
    return call;
}

TEST(HiddenQuads, OnlyQuadsWhollyUnderALaterCoverAreDropped) {
    struct Case {
        const char* what;
        Quad under;
        bool coverFirst;
        size_t dropped;
    };
    const Quad cover = opaque(100, 100, 200, 200);
    const Case cases[] = {
        {"inside, drawn before the cover", plain(150, 150, 20, 20), false, 1},
        {"inside, drawn after the cover", plain(150, 150, 20, 20), true, 0},
        // The rasteriser may snap a pixel on the cover's edge either way.
        {"on the cover's edge", plain(100, 150, 20, 20), false, 0},
        {"sticking out", plain(290, 150, 20, 20), false, 0},
        {"not flat", Quad{150, 150, 20, 20, graphics::kNoBox, 2.0f}, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<DrawCall> frame;
        if (c.coverFirst) {
            frame = {callOf(2, {cover}), callOf(1, {plain(10, 10, 5, 5), c.under})};
        } else {
            frame = {callOf(1, {plain(10, 10, 5, 5), c.under}), callOf(2, {cover})};
        }
        graphics::HiddenQuads hidden;
        long calls = -1;
        EXPECT_EQ(hidden.drop(frame, 640, 960, calls), c.dropped);
        EXPECT_EQ(calls, 0);
        ASSERT_EQ(frame.size(), 2u);
        const DrawCall& held = frame[c.coverFirst ? 1 : 0];
        EXPECT_EQ(held.vertices.size(), (2 - c.dropped) * 4);
        EXPECT_EQ(held.covers.size(), 2 - c.dropped);
        ASSERT_EQ(held.runs.size(), 1u);
        EXPECT_EQ(held.runs[0].count, 2 - c.dropped);
    }
}

TEST(HiddenQuads, ARunOrACallLeftEmptyGoesWithItsDraw) {
    // Three runs, of which the middle one lies wholly under the cover, then a call under it too.
    DrawCall runs =
        callOf(1, {plain(10, 10, 5, 5), plain(120, 120, 5, 5), plain(130, 130, 5, 5), plain(20, 20, 5, 5)});
    runs.runs = {{0, 1, false}, {1, 2, true}, {3, 1, false}};
    const DrawCall gone = callOf(3, {plain(150, 150, 10, 10)});
    std::vector<DrawCall> frame = {runs, gone, callOf(2, {opaque(100, 100, 200, 200)})};
    graphics::HiddenQuads hidden;
    long calls = 0;
    EXPECT_EQ(hidden.drop(frame, 640, 960, calls), 3u);
    EXPECT_EQ(calls, 2) << "the middle run's draw and the whole second call";
    ASSERT_EQ(frame.size(), 2u);
    EXPECT_EQ(frame[0].texture, 1u);
    EXPECT_EQ(frame[1].texture, 2u);
    const std::vector<graphics::Run> left = {{0, 1, false}, {1, 1, false}};
    EXPECT_EQ(frame[0].runs, left);
    EXPECT_EQ(frame[0].vertices[4].x, 20.0f) << "the quads after the dropped ones move up in order";
}

}  // namespace
