/*
 * Turns two kept frames into flat lists of hashed quads and narrows their difference to one pixel
 * rectangle. `listQuads` fills the lists, the public `find` walks them in step, `Bounds` gathers
 * the corners of whatever has no partner, and `toPixels` rounds the result outwards. The public
 * `find` rebuilds `byHash_` from `a` before the private `find` searches it, so the private one is
 * valid only within that call. A `QuadRef` points at vertices inside its frame, which must stay
 * alive and unmodified while the list is used.
 */
#include "graphics/FrameDamage.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace graphics {

uint64_t quadHash(const BatchVertex* corners, const unsigned int texture, const int blend) {
    constexpr size_t kWords = 4 * sizeof(BatchVertex) / sizeof(uint64_t);
    static_assert(kWords * sizeof(uint64_t) == 4 * sizeof(BatchVertex), "corners hashed in whole words");
    uint64_t hash = 1469598103934665603ull ^ texture ^ (static_cast<uint64_t>(blend) << 32);
    const auto* bytes = reinterpret_cast<const unsigned char*>(corners);
    for (size_t i = 0; i < kWords; ++i) {
        uint64_t word = 0;
        // Copied rather than read through a cast pointer, which alignment and aliasing rules
        // forbid for vertex data.
        std::memcpy(&word, bytes + i * sizeof word, sizeof word);
        hash = (hash ^ word) * 0x9E3779B97F4A7C15ull;
        // The multiply carries bits upwards only; this brings the high ones down so they count in
        // the next round.
        hash ^= hash >> 29;
    }
    return hash;
}

void listQuads(const std::vector<DrawCall>& frame, std::vector<QuadRef>& out) {
    out.clear();
    const auto add = [&out](const std::vector<BatchVertex>& vertices, unsigned int texture, int blend,
                            bool solid, const std::vector<Run>& runs) {
        for (size_t q = 0; q + 4 <= vertices.size(); q += 4) {
            const uint64_t hash = quadHash(&vertices[q], texture, blend);
            bool nearest = false;
            for (const Run& run : runs) {
                // Runs count quads while `q` counts vertices: a run with first 2 and count 3
                // covers vertices 8 to 19. A quad in no run stays not nearest.
                nearest = run.first <= q / 4 && q / 4 < run.first + run.count ? run.nearest : nearest;
            }
            out.push_back(QuadRef{&vertices[q], texture, blend, hash, solid, nearest});
        }
    };
    for (const DrawCall& call : frame) {
        add(call.vertices, call.texture, call.blend, call.solid, call.runs);
        // Glow follows its call's own quads, the order in which `flush` draws them.
        add(call.glow, call.texture, kBlendAdd, false, {Run{0, call.glow.size() / 4, call.glowNearest}});
    }
}

bool sameQuad(const QuadRef& a, const QuadRef& b) {
    // Corners are compared as bytes, so 0.0 and -0.0 differ; that can only enlarge the rectangle.
    return a.hash == b.hash && a.texture == b.texture && a.blend == b.blend &&
           std::memcmp(a.corners, b.corners, 4 * sizeof(BatchVertex)) == 0;
}

size_t sharedPrefix(const std::vector<QuadRef>& a, const std::vector<QuadRef>& b) {
    size_t n = 0;
    while (n < a.size() && n < b.size() && sameQuad(a[n], b[n])) {
        ++n;
    }
    return n;
}

float quadArea(const QuadRef& quad, const int w, const int h) {
    float left = quad.corners[0].x;
    float right = left;
    float bottom = quad.corners[0].y;
    float top = bottom;
    for (int c = 1; c < 4; ++c) {
        left = std::min(left, quad.corners[c].x);
        right = std::max(right, quad.corners[c].x);
        bottom = std::min(bottom, quad.corners[c].y);
        top = std::max(top, quad.corners[c].y);
    }
    left = std::max(left, 0.0f);
    bottom = std::max(bottom, 0.0f);
    right = std::min(right, static_cast<float>(w));
    top = std::min(top, static_cast<float>(h));
    // Without this test, a quad beyond both the right and top edges would have two negative sides
    // and a positive area.
    return right > left && top > bottom ? (right - left) * (top - bottom) : 0.0f;
}

float coveredArea(const std::vector<QuadRef>& quads, const size_t count, const int w, const int h) {
    float area = 0.0f;
    for (size_t q = 0; q < count; ++q) {
        area += quadArea(quads[q], w, h);
    }
    return area;
}

void FrameDamage::Bounds::take(const QuadRef& quad) {
    for (int c = 0; c < 4; ++c) {
        const BatchVertex& v = quad.corners[c];
        // With w other than 1, x and y are not yet the place on the surface, so one such corner
        // spoils the bounds for good.
        flat = flat && v.w == 1.0f;
        left = std::min(left, v.x);
        right = std::max(right, v.x);
        bottom = std::min(bottom, v.y);
        top = std::max(top, v.y);
    }
}

bool FrameDamage::Bounds::wholeSurface(const int w, const int h) const {
    return !flat ||
           (left <= 0 && bottom <= 0 && right >= static_cast<float>(w) && top >= static_cast<float>(h));
}

size_t FrameDamage::find(const std::vector<QuadRef>& a, const QuadRef& quad, const size_t after) const {
    // Pairs sort by hash, then place, so this lands on the first candidate at or beyond `after`,
    // which itself may match.
    auto it = std::lower_bound(byHash_.begin(), byHash_.end(), std::make_pair(quad.hash, after));
    for (; it != byHash_.end() && it->first == quad.hash; ++it) {
        if (sameQuad(a[it->second], quad)) {
            return it->second;
        }
    }
    return a.size();
}

// Any order-keeping match of equal quads is sound; a better one only gives a smaller rectangle. Each quad
// of `b` in turn is matched with the first equal quad of `a` after the last one matched, found by hash; a
// match that leaves more than a few quads of `a` behind must be followed by a second one, so that one quad
// moved to the front does not strand all the others.
bool FrameDamage::find(const std::vector<QuadRef>& a, const std::vector<QuadRef>& b, const int w, const int h,
                       int box[4]) {
    Bounds bounds;
    byHash_.clear();
    for (size_t i = 0; i < a.size(); ++i) {
        byHash_.emplace_back(a[i].hash, i);
    }
    std::sort(byHash_.begin(), byHash_.end());
    constexpr size_t kShortSkip = 24;
    // The next quad of `a` to match.
    size_t next = 0;
    for (size_t j = 0; j < b.size(); ++j) {
        size_t i = find(a, b[j], next);
        const bool far = i < a.size() && i - next > kShortSkip;
        // With `next` at 0, a match at 30 skips more than 24 quads, so `a[31]` must equal the
        // following quad of `b`; otherwise `b[j]` counts as unmatched and `next` stays.
        if (far && !(j + 1 < b.size() && i + 1 < a.size() && sameQuad(a[i + 1], b[j + 1]))) {
            i = a.size();
        }
        if (i == a.size()) {
            bounds.take(b[j]);
        } else {
            // Skipped quads of `a` are no longer drawn at this point in the order, so the pixels
            // they touched need redrawing.
            for (; next < i; ++next) {
                bounds.take(a[next]);
            }
            next = i + 1;
        }
        // Bounds only grow, so the answer cannot change later; `box` is left unwritten.
        if (bounds.wholeSurface(w, h)) {
            return false;
        }
    }
    for (; next < a.size(); ++next) {
        bounds.take(a[next]);
    }
    if (bounds.wholeSurface(w, h)) {
        return false;
    }
    toPixels(bounds, w, h, box);
    return true;
}

void FrameDamage::toPixels(const Bounds& bounds, const int w, const int h, int box[4]) {
    // True only when nothing was taken: equal frames give an empty box, and `find` still returns
    // true.
    if (bounds.left > bounds.right) {
        box[0] = box[1] = box[2] = box[3] = 0;
        return;
    }
    // A pixel belongs to a quad when its centre does; one pixel more each way covers any rounding.
    box[0] = std::clamp(static_cast<int>(std::floor(bounds.left)) - 1, 0, w);
    box[1] = std::clamp(static_cast<int>(std::floor(bounds.bottom)) - 1, 0, h);
    box[2] = std::clamp(static_cast<int>(std::ceil(bounds.right)) + 1, 0, w);
    box[3] = std::clamp(static_cast<int>(std::ceil(bounds.top)) + 1, 0, h);
    // Damage wholly off the surface clamps to one edge: on a width of 100, bounds from 150 to 180
    // give 100 and 100.
    if (box[2] <= box[0] || box[3] <= box[1]) {
        box[0] = box[1] = box[2] = box[3] = 0;
    }
}

}  // namespace graphics
