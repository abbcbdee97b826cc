// How two kept frames differ: their quads listed in drawing order, matched in order, and the rectangle of
// the surface that the quads left unmatched can touch. Used by the frame-reuse room for the scissor of a
// frame drawn again in part and for bringing a kept picture up to date.
#pragma once

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "graphics/DrawCall.h"

namespace graphics {

// One quad of a kept frame in the order the GL draws it, with what decides its pixels. The call's filter
// and blending-off flags are left out: they are only ever set where they give the same pixels.
struct QuadRef {
    const BatchVertex* corners;
    unsigned int texture;
    int blend;
    uint64_t hash;
    // How its call draws it, for a quad drawn apart from its call.
    bool solid;
    bool nearest;
};

// A multiply-and-fold over a quad's corners, a word at a time: a quick test before the full comparison.
uint64_t quadHash(const BatchVertex* corners, unsigned int texture, int blend);
// The quads of `frame` in drawing order; they point into `frame`.
void listQuads(const std::vector<DrawCall>& frame, std::vector<QuadRef>& out);
bool sameQuad(const QuadRef& a, const QuadRef& b);
// How many leading quads `a` and `b` share.
size_t sharedPrefix(const std::vector<QuadRef>& a, const std::vector<QuadRef>& b);
// Pixels of a w x h surface inside the quad's bounding box.
float quadArea(const QuadRef& quad, int w, int h);
// Pixels of the surface that the first `count` quads cover, each counted once per quad.
float coveredArea(const std::vector<QuadRef>& quads, size_t count, int w, int h);

class FrameDamage {
public:
    // The pixels, as x0, y0, x1, y1 on a surface of w x h, that the quads of `a` (the frame on show) and `b`
    // (the next) not matched with an equal quad of the other (in order) can touch; false when that is the
    // whole surface or a quad is not flat (w != 1), where a whole redraw is due.
    bool find(const std::vector<QuadRef>& a, const std::vector<QuadRef>& b, int w, int h, int box[4]);

private:
    // The bounds of what the unmatched quads touch so far.
    struct Bounds {
        float left = 1e30f;
        float bottom = 1e30f;
        float right = -1e30f;
        float top = -1e30f;
        bool flat = true;

        void take(const QuadRef& quad);
        bool wholeSurface(int w, int h) const;
    };
    // The first quad of `a` after `after` equal to `quad`, or a.size().
    size_t find(const std::vector<QuadRef>& a, const QuadRef& quad, size_t after) const;
    // `bounds` as pixels of the surface, one more each way.
    static void toPixels(const Bounds& bounds, int w, int h, int box[4]);

    // The quads of `a` by hash, then by place.
    std::vector<std::pair<uint64_t, size_t>> byHash_;
};

}  // namespace graphics
