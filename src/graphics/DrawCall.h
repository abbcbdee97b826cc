// The renderer's unit of work: textured quads with their corners already through the world matrix, gathered
// by QuadBatch into calls, drawn at once or kept by the frame-reuse room and compared with the frame on show.
#pragma once

#include <algorithm>
#include <cstring>
#include <vector>

class GLShaderTexture;

// One corner of a batched quad, already through its world matrix.
struct BatchVertex {
    float x, y, z, w;
    float u, v;
    float r, g, b, a;
};

namespace graphics {

// The blend modes the calls are drawn with; GraphicsGL::Blend names them for the game.
constexpr int kBlendAlpha = 0;
constexpr int kBlendAdd = 9;

// Where a quad lies on the screen, in design units.
struct Box {
    float left, bottom, right, top;
};

// A box that holds nothing.
constexpr Box kNoBox = {1.0f, 1.0f, 0.0f, 0.0f};

// The bounding box of a quad's four corners.
inline Box boxOf(const BatchVertex* corners) {
    Box box = {corners[0].x, corners[0].y, corners[0].x, corners[0].y};
    for (int c = 1; c < 4; ++c) {
        box.left = std::min(box.left, corners[c].x);
        box.right = std::max(box.right, corners[c].x);
        box.bottom = std::min(box.bottom, corners[c].y);
        box.top = std::max(box.top, corners[c].y);
    }
    return box;
}

inline bool isEmpty(const Box& b) {
    return b.left > b.right || b.bottom > b.top;
}

// Whether two quads can share a pixel. Edges that meet exactly (neighbouring cells) share none by the
// rasteriser's fill rule; otherwise a margin well above its sub-pixel snapping counts near misses as
// overlaps.
inline bool overlap(const Box& a, const Box& b) {
    constexpr float kMargin = 1.0f / 16.0f;
    const auto apart = [](const float end, const float start) {
        return end == start || end < start - kMargin;
    };
    return !(apart(a.right, b.left) || apart(b.right, a.left) || apart(a.top, b.bottom) ||
             apart(b.top, a.bottom));
}

// Consecutive quads of a call drawn in one GL draw, with nearest filtering or not.
struct Run {
    size_t first = 0;
    size_t count = 0;
    bool nearest = false;

    bool operator==(const Run& other) const {
        return first == other.first && count == other.count && nearest == other.nearest;
    }
};

// One flushed batch as the GL receives it.
struct DrawCall {
    unsigned int texture = 0;
    int blend = 0;
    // Drawn with blending off: every quad is opaque and covers what lies under it.
    bool solid = false;
    std::vector<Run> runs;
    // Four per quad.
    std::vector<BatchVertex> vertices;
    // Additive quads of the same texture drawn in a second GL draw right after the others; no quad of
    // `vertices` gathered after them shares a pixel with them.
    std::vector<BatchVertex> glow;
    bool glowNearest = false;
    // One for each quad of `vertices`: where it surely covers every pixel with opaque texels (kNoBox for
    // most). They follow from the quads, so calls are compared without them.
    std::vector<Box> covers;

    bool operator==(const DrawCall& other) const {
        const auto same = [](const std::vector<BatchVertex>& a, const std::vector<BatchVertex>& b) {
            return a.size() == b.size() &&
                   (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof(BatchVertex)) == 0);
        };
        return texture == other.texture && blend == other.blend && solid == other.solid &&
               runs == other.runs && glowNearest == other.glowNearest && same(vertices, other.vertices) &&
               same(glow, other.glow);
    }
};

// What the calls are drawn with: the texture program, the camera (projection x model-view) and the size of
// the design, which is the surface's when the design units are pixels.
struct DrawTarget {
    GLShaderTexture* program = nullptr;
    const float* camera = nullptr;
    int w = 0;
    int h = 0;
};

}  // namespace graphics
