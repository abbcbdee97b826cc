// The pending batch of GraphicsGL: consecutive textured quads of one texture and blend mode, gathered so
// that one GL call draws many, and split into runs by filtering when drawn. Also the drawing of calls, which
// the frame-reuse room shares.
#pragma once

#include <cstddef>
#include <vector>

#include "graphics/DrawCall.h"

namespace graphics {

class QuadBatch {
public:
    // A batch never holds more quads than the corners of a call can number in 16 bits.
    static constexpr size_t kBatchQuads = 2048;

    bool empty() const { return vertices_.empty(); }
    unsigned int texture() const { return texture_; }
    int blend() const { return blend_; }
    bool solid() const { return solid_; }
    const std::vector<BatchVertex>& glow() const { return glow_; }

    // With `deferGlow`: an additive quad over a batch of ordinary ones of its texture goes to the batch's
    // second call, true; false otherwise, and the quad is left to add().
    bool takeGlow(const BatchVertex* corners, const Box& box, bool texelExact, unsigned int texture,
                  int blend, bool deferGlow);
    // Whether a quad drawn this way must wait until the batch is drawn: another texture or mode, or a pixel
    // shared with a quad of the glow, which is drawn after the batch.
    bool mustFlushFor(unsigned int texture, int blend, bool solid, const Box& box) const;
    // Adds a quad; the batch takes the quad's texture and mode when empty. `cover`: see DrawCall::covers.
    void add(const BatchVertex* corners, unsigned int texture, int blend, bool solid, const Box& box,
             bool texelExact, const Box& cover);
    bool full() const { return vertices_.size() + glow_.size() >= kBatchQuads * 4; }

    // The batch as it is to be drawn: its quads in drawing order with their covers, its runs, and whether its
    // glow takes nearest filtering. Valid until the batch changes.
    struct Ready {
        const std::vector<BatchVertex>& vertices;
        const std::vector<Box>& covers;
        const std::vector<Run>& runs;
        bool glowNearest;
    };
    // With `texelFilter`, quads that put one texel on one pixel are sampled with nearest filtering.
    Ready ready(bool texelFilter);
    // Forgets every pending quad, undrawn.
    void clear();

    // Draws runs of `vertices` from the program and texture in use; gives the number of GL draws.
    static long drawRuns(const DrawTarget& target, const std::vector<BatchVertex>& vertices,
                         const std::vector<Run>& runs, int blend, bool solid);
    // Draws the quads [from, to) of `calls`, numbered in the order the GL draws them, each with its call's
    // texture, blending and filtering; gives the number of GL draws. `clipped` is scratch space.
    static long drawRange(const DrawTarget& target, const std::vector<DrawCall>& calls, size_t from,
                          size_t to, std::vector<Run>& clipped);
    // The GL blend function of a mode; blending is left on.
    static void setBlend(int mode);

private:
    // `ordered`, `orderedCovers` and `runs_` as the batch is to be drawn; false when it goes as one call.
    bool splitRuns();

    std::vector<BatchVertex> vertices_;
    unsigned int texture_ = 0;
    int blend_ = 0;
    bool solid_ = false;
    // Every quad maps one texel onto one pixel, where nearest and linear filtering read the same texel.
    bool texelExact_ = true;
    // Each quad's place on the screen and whether it alone is texel-exact, for a batch that is not.
    std::vector<Box> boxes_;
    std::vector<unsigned char> exact_;
    std::vector<Box> covers_;
    std::vector<BatchVertex> glow_;
    std::vector<Box> glowBoxes_;
    bool glowExact_ = true;

    // Scratch space of ready() and splitRuns().
    std::vector<BatchVertex> ordered_;
    std::vector<Box> orderedCovers_;
    std::vector<Run> runs_;
    std::vector<unsigned char> moves_;
    std::vector<Box> stayers_;
};

// Called for every quad, so defined where the facade can inline them.

inline bool QuadBatch::takeGlow(const BatchVertex* corners, const Box& box, const bool texelExact,
                                const unsigned int texture, const int blend, const bool deferGlow) {
    if (!deferGlow || blend != kBlendAdd || vertices_.empty() || solid_ || texture_ != texture ||
        blend_ != kBlendAlpha) {
        return false;
    }
    glow_.insert(glow_.end(), corners, corners + 4);
    glowBoxes_.push_back(box);
    glowExact_ = glowExact_ && texelExact;
    return true;
}

inline bool QuadBatch::mustFlushFor(const unsigned int texture, const int blend, const bool solid,
                                    const Box& box) const {
    if (vertices_.empty()) {
        return false;
    }
    const bool sameKind = texture == texture_ && blend == blend_ && solid == solid_;
    bool meetsGlow = false;
    for (const Box& glow : glowBoxes_) {
        meetsGlow = meetsGlow || overlap(glow, box);
    }
    return !sameKind || meetsGlow;
}

inline void QuadBatch::add(const BatchVertex* corners, const unsigned int texture, const int blend,
                           const bool solid, const Box& box, const bool texelExact, const Box& cover) {
    if (vertices_.empty()) {
        texture_ = texture;
        blend_ = blend;
        solid_ = solid;
        texelExact_ = true;
        glowExact_ = true;
    }
    texelExact_ = texelExact_ && texelExact;
    if (vertices_.capacity() == 0) {
        vertices_.reserve(kBatchQuads * 4);
        boxes_.reserve(kBatchQuads);
        exact_.reserve(kBatchQuads);
        covers_.reserve(kBatchQuads);
    }
    vertices_.insert(vertices_.end(), corners, corners + 4);
    boxes_.push_back(box);
    exact_.push_back(texelExact ? 1 : 0);
    covers_.push_back(cover);
}

}  // namespace graphics
