#include "graphics/GraphicsGL.h"

#include <GLES2/gl2.h>
#include <GLES2/gl2ext.h>
#ifndef __EMSCRIPTEN__
// glBlitFramebuffer, called only when the context reports OpenGL ES 3.
#include <GLES3/gl3.h>
#endif

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

#include "graphics/FontGL.h"
#include "graphics/GLShader.h"
#include "graphics/Kazmath.h"
#include "graphics/TextureAtlas.h"
#include "graphics/TextureChar.h"
#include "graphics/TextureGL.h"
#include "graphics/WString.h"

GLShaderColor* GraphicsGL::shaderColor = nullptr;
GLShaderTexture* GraphicsGL::shaderTexture = nullptr;
GLMatrix GraphicsGL::projectionMatrix;
GLMatrix GraphicsGL::modelViewMatrix;
GLMatrix GraphicsGL::worldMatrix;
GLMatrix GraphicsGL::PMWMatrix;
float GraphicsGL::vertexPoint[12] = {};
float GraphicsGL::coordPoint[8] = {0, 1, 1, 1, 1, 0, 0, 0};
float GraphicsGL::colorPoint[16] = {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1};
FontGL* GraphicsGL::curFont = nullptr;
int GraphicsGL::screenW = 0;
int GraphicsGL::screenH = 0;
long GraphicsGL::drawCallCount = 0;
long GraphicsGL::lastRedrawArea = 0;
long GraphicsGL::hiddenQuadCount = 0;
bool GraphicsGL::contextLost = false;
GraphicsGL::Tuning GraphicsGL::tuning;

namespace {

// Texture coordinates of the corners (left-bottom, right-bottom, right-top, left-top) by flip mode; v = 0
// is the image's top row.
constexpr float kFlipCoords[4][8] = {
    {0, 1, 1, 1, 1, 0, 0, 0},  // upright
    {1, 1, 0, 1, 0, 0, 1, 0},  // mirrored left-right
    {0, 0, 1, 0, 1, 1, 0, 1},  // mirrored top-bottom
    {1, 0, 0, 0, 0, 1, 1, 1},  // turned by 180 degrees
};

// The camera never changes after init, so projection x model-view is kept; multiplying the identity in
// front of it, as the product is written, changes no bit.
GLMatrix& cameraMatrix() {
    static GLMatrix camera;
    return camera;
}

// coordPoint as sampled from an image that lies in a rectangle of its texture (an atlas page): 0..1 becomes
// the rectangle, so each flip mirrors inside the image. A texture of its own is sampled as it is.
const float* sampledCoords(const AtlasSlot& slot) {
    static float inPage[8] = {};
    const float u0 = slot.u0;
    const float v0 = slot.v0;
    const float u1 = slot.u1;
    const float v1 = slot.v1;
    if (u0 == 0 && v0 == 0 && u1 == 1 && v1 == 1) {
        return GraphicsGL::coordPoint;
    }
    for (int corner = 0; corner < 4; ++corner) {
        inPage[corner * 2] = u0 + GraphicsGL::coordPoint[corner * 2] * (u1 - u0);
        inPage[corner * 2 + 1] = v0 + GraphicsGL::coordPoint[corner * 2 + 1] * (v1 - v0);
    }
    return inPage;
}

// Software GL pays a few microseconds for every draw call whatever its size, and a round draws about a
// thousand sprites from one atlas page. So consecutive textured quads with the same texture and blend mode
// are gathered here, their corners already through the world matrix, and drawn in one call with the
// camera alone as the shader's matrix. Painter's order holds inside a call, so the pixels do not change.
constexpr size_t kBatchQuads = 2048;
static_assert(kBatchQuads * 4 <= 65536, "the corners of a batch are numbered in 16 bits");

// The triangles 0-1-2 and 0-2-3 of every quad, the same split as the fan of its four corners: each corner
// goes through the vertex stage once, not twice as with six corners a quad.
const unsigned short* quadIndices() {
    static const std::vector<unsigned short> indices = [] {
        std::vector<unsigned short> all;
        all.reserve(kBatchQuads * 6);
        for (size_t q = 0; q < kBatchQuads; ++q) {
            for (const size_t c : {0, 1, 2, 0, 2, 3}) {
                all.push_back(static_cast<unsigned short>(q * 4 + c));
            }
        }
        return all;
    }();
    return indices.data();
}

// Where a quad lies on the screen, in design units.
struct Box {
    float left, bottom, right, top;
};

// A box that holds nothing.
constexpr Box kNoBox = {1.0f, 1.0f, 0.0f, 0.0f};

// The bounding box of a quad's four corners.
Box boxOf(const BatchVertex* corners) {
    Box box = {corners[0].x, corners[0].y, corners[0].x, corners[0].y};
    for (int c = 1; c < 4; ++c) {
        box.left = std::min(box.left, corners[c].x);
        box.right = std::max(box.right, corners[c].x);
        box.bottom = std::min(box.bottom, corners[c].y);
        box.top = std::max(box.top, corners[c].y);
    }
    return box;
}

bool isEmpty(const Box& b) {
    return b.left > b.right || b.bottom > b.top;
}

// Whether two quads can share a pixel. Edges that meet exactly (neighbouring cells) share none by the
// rasteriser's fill rule; otherwise a margin well above its sub-pixel snapping counts near misses as
// overlaps.
bool overlap(const Box& a, const Box& b) {
    constexpr float kMargin = 1.0f / 16.0f;
    const auto apart = [](const float end, const float start) {
        return end == start || end < start - kMargin;
    };
    return !(apart(a.right, b.left) || apart(b.right, a.left) || apart(a.top, b.bottom) ||
             apart(b.top, a.bottom));
}

struct Batch {
    // Four per quad, drawn through quadIndices().
    std::vector<BatchVertex> vertices;
    unsigned int texture = 0;
    int blend = 0;
    // Drawn with blending off: every quad of the batch is opaque and covers what lies under it.
    bool solid = false;
    // Every quad of the batch maps one texel onto one pixel, where nearest and linear filtering read the
    // same texel: drawn with nearest filtering.
    bool texelExact = true;
    // Each quad's place on the screen and whether it alone is texel-exact, for a batch that is not.
    std::vector<Box> boxes;
    std::vector<unsigned char> exact;
    // Where each quad surely covers every pixel with opaque texels; empty for most.
    std::vector<Box> covers;
    // Additive quads of the same texture that met ordinary ones: drawn in a second call right after the
    // batch. No ordinary quad gathered after them shares a pixel with them, so the order of what reaches
    // each pixel is the order of the draws.
    std::vector<BatchVertex> glow;
    std::vector<Box> glowBoxes;
    bool glowExact = true;
};

Batch& batch() {
    static Batch pending;
    return pending;
}

// Consecutive quads of a batch drawn in one call, with nearest filtering or not.
struct Run {
    size_t first = 0;
    size_t count = 0;
    bool nearest = false;

    bool operator==(const Run& other) const {
        return first == other.first && count == other.count && nearest == other.nearest;
    }
};

// A batch whose quads are not all texel-exact gets nearest filtering for those that are, where that costs
// few calls: they keep their places in runs of their own, and the other quads go to one call after the
// batch when no quad that stays after them shares a pixel with them (the order of what reaches each pixel
// is then the order of the draws), or stay where they are as runs between. Exact quads of less than this
// many pixels in all are not worth a call.
constexpr float kSplitArea = 64.0f * 64.0f;
constexpr size_t kMostRuns = 3;
constexpr size_t kMostStayers = 512;

// `ordered`, its quads' covers and `runs` as the batch is to be drawn; false when it goes as one call
// (its own vertices).
bool splitRuns(const Batch& pending, std::vector<BatchVertex>& ordered, std::vector<Box>& orderedCovers,
               std::vector<Run>& runs) {
    const size_t n = pending.vertices.size() / 4;
    if (pending.boxes.size() != n || pending.exact.size() != n || pending.covers.size() != n) {
        return false;
    }
    float exactArea = 0.0f;
    for (size_t q = 0; q < n; ++q) {
        if (pending.exact[q]) {
            const Box& b = pending.boxes[q];
            exactArea += (b.right - b.left) * (b.top - b.bottom);
        }
    }
    if (exactArea < kSplitArea) {
        return false;
    }
    // From the last quad back: what stays in place, and whether each other quad may go after the batch.
    static std::vector<unsigned char> moves;
    static std::vector<Box> stayers;
    moves.assign(n, 0);
    stayers.clear();
    for (size_t q = n; q-- > 0;) {
        const Box& box = pending.boxes[q];
        bool stays = pending.exact[q] != 0;
        for (size_t k = 0; !stays && k < stayers.size(); ++k) {
            stays = overlap(stayers[k], box);
        }
        if (stays) {
            stayers.push_back(box);
            if (stayers.size() > kMostStayers) {
                return false;
            }
        } else {
            moves[q] = 1;
        }
    }
    runs.clear();
    ordered.clear();
    orderedCovers.clear();
    for (size_t q = 0; q < n; ++q) {
        if (moves[q]) {
            continue;
        }
        const bool nearest = pending.exact[q] != 0;
        if (runs.empty() || runs.back().nearest != nearest) {
            if (runs.size() == kMostRuns) {
                return false;
            }
            runs.push_back(Run{ordered.size() / 4, 0, nearest});
        }
        ++runs.back().count;
        ordered.insert(ordered.end(), pending.vertices.begin() + static_cast<std::ptrdiff_t>(q * 4),
                       pending.vertices.begin() + static_cast<std::ptrdiff_t>(q * 4 + 4));
        orderedCovers.push_back(pending.covers[q]);
    }
    const size_t moved = n - ordered.size() / 4;
    if (moved > 0) {
        if (runs.size() == kMostRuns) {
            return false;
        }
        runs.push_back(Run{ordered.size() / 4, moved, false});
        for (size_t q = 0; q < n; ++q) {
            if (moves[q]) {
                ordered.insert(ordered.end(), pending.vertices.begin() + static_cast<std::ptrdiff_t>(q * 4),
                               pending.vertices.begin() + static_cast<std::ptrdiff_t>(q * 4 + 4));
                orderedCovers.push_back(pending.covers[q]);
            }
        }
    }
    return true;
}

long drawRuns(const std::vector<BatchVertex>& vertices, const std::vector<Run>& runs, int blend, bool solid);

// One flushed batch as the GL would have received it.
struct KeptCall {
    unsigned int texture = 0;
    int blend = 0;
    bool solid = false;
    std::vector<Run> runs;
    std::vector<BatchVertex> vertices;
    std::vector<BatchVertex> glow;
    bool glowNearest = false;
    // One for each quad of `vertices`: see Batch::covers. They follow from the quads, so frames are
    // compared without them.
    std::vector<Box> covers;

    bool operator==(const KeptCall& other) const {
        const auto same = [](const std::vector<BatchVertex>& a, const std::vector<BatchVertex>& b) {
            return a.size() == b.size() &&
                   (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof(BatchVertex)) == 0);
        };
        return texture == other.texture && blend == other.blend && solid == other.solid &&
               runs == other.runs && glowNearest == other.glowNearest && same(vertices, other.vertices) &&
               same(glow, other.glow);
    }
};

struct FrameKeeping {
    // Batches are being kept this frame, not drawn.
    bool keeping = false;
    // The surface holds the frame on show, so a frame may be drawn again where it differs only.
    bool keepsPixels = false;
    std::vector<KeptCall> frame;
    // The frame began with a clear, kept to be drawn first.
    bool cleared = false;
    // The batches of the frame on show; valid only while nothing else has reached the GL since.
    std::vector<KeptCall> shown;
    bool shownCleared = false;
    bool shownValid = false;
};

FrameKeeping& keeping() {
    static FrameKeeping state;
    return state;
}
// Drops from a kept frame the quads that lie wholly inside a later quad's cover: that quad replaces every
// pixel there whatever lies under it, so the frame's pixels stay what they are. (Fragments start under the
// block they burst from.) Gives the number of quads and of the calls that went with them.
size_t dropHidden(std::vector<KeptCall>& frame, const int w, const int h, long& calls) {
    calls = 0;
    struct Cover {
        size_t order;
        Box box;
    };
    static std::vector<Cover> covers;
    covers.clear();
    size_t quads = 0;
    for (const KeptCall& call : frame) {
        for (size_t q = 0; q < call.covers.size(); ++q) {
            if (!isEmpty(call.covers[q])) {
                covers.push_back(Cover{quads + q, call.covers[q]});
            }
        }
        quads += call.vertices.size() / 4 + call.glow.size() / 4;
    }
    if (covers.empty()) {
        return 0;
    }
    // A cover that holds a quad holds its centre: each cover is listed in the cells of a coarse grid it
    // meets, and a quad looks only in its centre's cell.
    constexpr float kCell = 64.0f;
    const int columns = std::max(1, (w + 63) / 64);
    const int rows = std::max(1, (h + 63) / 64);
    const auto cellOf = [&](const float x, const float y, int& column, int& row) {
        column = std::clamp(static_cast<int>(std::floor(x / kCell)), 0, columns - 1);
        row = std::clamp(static_cast<int>(std::floor(y / kCell)), 0, rows - 1);
    };
    static std::vector<size_t> start;
    static std::vector<size_t> listed;
    start.assign(static_cast<size_t>(columns * rows) + 1, 0);
    const auto eachCell = [&](const Box& box, const auto& visit) {
        int c0 = 0;
        int r0 = 0;
        int c1 = 0;
        int r1 = 0;
        cellOf(box.left, box.bottom, c0, r0);
        cellOf(box.right, box.top, c1, r1);
        for (int r = r0; r <= r1; ++r) {
            for (int c = c0; c <= c1; ++c) {
                visit(static_cast<size_t>(r * columns + c));
            }
        }
    };
    for (const Cover& cover : covers) {
        eachCell(cover.box, [&](const size_t cell) { ++start[cell + 1]; });
    }
    for (size_t cell = 1; cell < start.size(); ++cell) {
        start[cell] += start[cell - 1];
    }
    listed.resize(start.back());
    static std::vector<size_t> filled;
    filled.assign(start.begin(), start.end() - 1);
    for (size_t i = 0; i < covers.size(); ++i) {
        eachCell(covers[i].box, [&](const size_t cell) { listed[filled[cell]++] = i; });
    }

    // The rasteriser's sub-pixel snapping stays well inside this.
    constexpr float kMargin = 1.0f / 16.0f;
    static std::vector<unsigned char> hidden;
    hidden.assign(quads, 0);
    size_t dropped = 0;
    size_t order = 0;
    const auto look = [&](const std::vector<BatchVertex>& vertices) {
        for (size_t q = 0; q + 4 <= vertices.size(); q += 4, ++order) {
            const BatchVertex* c = &vertices[q];
            if (c[0].w != 1 || c[1].w != 1 || c[2].w != 1 || c[3].w != 1) {
                continue;
            }
            const Box box = boxOf(c);
            int column = 0;
            int row = 0;
            cellOf((box.left + box.right) / 2, (box.bottom + box.top) / 2, column, row);
            const size_t cell = static_cast<size_t>(row * columns + column);
            for (size_t i = start[cell]; i < start[cell + 1]; ++i) {
                const Cover& cover = covers[listed[i]];
                if (cover.order > order && cover.box.left + kMargin <= box.left &&
                    box.right <= cover.box.right - kMargin && cover.box.bottom + kMargin <= box.bottom &&
                    box.top <= cover.box.top - kMargin) {
                    hidden[order] = 1;
                    ++dropped;
                    break;
                }
            }
        }
    };
    for (const KeptCall& call : frame) {
        look(call.vertices);
        look(call.glow);
    }
    if (dropped == 0) {
        return 0;
    }

    order = 0;
    const auto keep = [&](std::vector<BatchVertex>& vertices, std::vector<Box>* boxes) {
        size_t kept = 0;
        const size_t n = vertices.size() / 4;
        for (size_t q = 0; q < n; ++q, ++order) {
            if (hidden[order]) {
                continue;
            }
            std::copy(vertices.begin() + static_cast<std::ptrdiff_t>(q * 4),
                      vertices.begin() + static_cast<std::ptrdiff_t>(q * 4 + 4),
                      vertices.begin() + static_cast<std::ptrdiff_t>(kept * 4));
            if (boxes) {
                (*boxes)[kept] = (*boxes)[q];
            }
            ++kept;
        }
        vertices.resize(kept * 4);
        if (boxes) {
            boxes->resize(kept);
        }
    };
    for (KeptCall& call : frame) {
        // Each run keeps its place and counts only what is left of it.
        const size_t base = order;
        size_t first = 0;
        std::vector<Run> runs;
        for (const Run& run : call.runs) {
            size_t count = 0;
            for (size_t q = run.first; q < run.first + run.count; ++q) {
                count += hidden[base + q] ? 0 : 1;
            }
            if (count > 0) {
                runs.push_back(Run{first, count, run.nearest});
                first += count;
            }
        }
        calls += static_cast<long>(call.runs.size() - runs.size());
        call.runs.swap(runs);
        keep(call.vertices, &call.covers);
        const bool hadGlow = !call.glow.empty();
        keep(call.glow, nullptr);
        calls += hadGlow && call.glow.empty() ? 1 : 0;
    }
    frame.erase(
        std::remove_if(frame.begin(), frame.end(),
                       [](const KeptCall& call) { return call.vertices.empty() && call.glow.empty(); }),
        frame.end());
    return dropped;
}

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
uint64_t quadHash(const BatchVertex* corners, const unsigned int texture, const int blend) {
    constexpr size_t kWords = 4 * sizeof(BatchVertex) / sizeof(uint64_t);
    static_assert(kWords * sizeof(uint64_t) == 4 * sizeof(BatchVertex), "corners hashed in whole words");
    uint64_t hash = 1469598103934665603ull ^ texture ^ (static_cast<uint64_t>(blend) << 32);
    const auto* bytes = reinterpret_cast<const unsigned char*>(corners);
    for (size_t i = 0; i < kWords; ++i) {
        uint64_t word = 0;
        std::memcpy(&word, bytes + i * sizeof word, sizeof word);
        hash = (hash ^ word) * 0x9E3779B97F4A7C15ull;
        hash ^= hash >> 29;
    }
    return hash;
}

void listQuads(const std::vector<KeptCall>& frame, std::vector<QuadRef>& out) {
    out.clear();
    const auto add = [&out](const std::vector<BatchVertex>& vertices, unsigned int texture, int blend,
                            bool solid, const std::vector<Run>& runs) {
        for (size_t q = 0; q + 4 <= vertices.size(); q += 4) {
            const uint64_t hash = quadHash(&vertices[q], texture, blend);
            bool nearest = false;
            for (const Run& run : runs) {
                nearest = run.first <= q / 4 && q / 4 < run.first + run.count ? run.nearest : nearest;
            }
            out.push_back(QuadRef{&vertices[q], texture, blend, hash, solid, nearest});
        }
    };
    for (const KeptCall& call : frame) {
        add(call.vertices, call.texture, call.blend, call.solid, call.runs);
        add(call.glow, call.texture, GraphicsGL::BLEND_ADD, false,
            {Run{0, call.glow.size() / 4, call.glowNearest}});
    }
}

bool sameQuad(const QuadRef& a, const QuadRef& b) {
    return a.hash == b.hash && a.texture == b.texture && a.blend == b.blend &&
           std::memcmp(a.corners, b.corners, 4 * sizeof(BatchVertex)) == 0;
}

// The pixels, as x0, y0, x1, y1 on a surface of w x h, that the quads of `a` (the frame on show) and `b`
// (the next) not matched with an equal quad of the other (in order) can touch; false when that is the whole
// surface or a quad is not flat (w != 1), where a whole redraw is due. Any order-keeping match of equal
// quads is sound; a better one only gives a smaller rectangle. Each quad of `b` in turn is matched with
// the first equal quad of `a` after the last one matched, found by hash; a match that leaves more than a
// few quads of `a` behind must be followed by a second one, so that one quad moved to the front does not
// strand all the others.
bool damage(const std::vector<QuadRef>& a, const std::vector<QuadRef>& b, int w, int h, int box[4]) {
    float left = 1e30f;
    float bottom = 1e30f;
    float right = -1e30f;
    float top = -1e30f;
    bool flat = true;
    const auto take = [&](const QuadRef& quad) {
        for (int c = 0; c < 4; ++c) {
            const BatchVertex& v = quad.corners[c];
            flat = flat && v.w == 1.0f;
            left = std::min(left, v.x);
            right = std::max(right, v.x);
            bottom = std::min(bottom, v.y);
            top = std::max(top, v.y);
        }
    };
    const auto wholeSurface = [&] {
        return !flat ||
               (left <= 0 && bottom <= 0 && right >= static_cast<float>(w) && top >= static_cast<float>(h));
    };
    // The quads of `a` by hash, then by place.
    static std::vector<std::pair<uint64_t, size_t>> byHash;
    byHash.clear();
    for (size_t i = 0; i < a.size(); ++i) {
        byHash.emplace_back(a[i].hash, i);
    }
    std::sort(byHash.begin(), byHash.end());
    // The first quad of `a` after `after` equal to `quad`, or a.size().
    const auto find = [&](const QuadRef& quad, const size_t after) {
        auto it = std::lower_bound(byHash.begin(), byHash.end(), std::make_pair(quad.hash, after));
        for (; it != byHash.end() && it->first == quad.hash; ++it) {
            if (sameQuad(a[it->second], quad)) {
                return it->second;
            }
        }
        return a.size();
    };
    constexpr size_t kShortSkip = 24;
    // The next quad of `a` to match.
    size_t next = 0;
    for (size_t j = 0; j < b.size(); ++j) {
        size_t i = find(b[j], next);
        const bool far = i < a.size() && i - next > kShortSkip;
        if (far && !(j + 1 < b.size() && i + 1 < a.size() && sameQuad(a[i + 1], b[j + 1]))) {
            i = a.size();
        }
        if (i == a.size()) {
            take(b[j]);
        } else {
            for (; next < i; ++next) {
                take(a[next]);
            }
            next = i + 1;
        }
        if (wholeSurface()) {
            return false;
        }
    }
    for (; next < a.size(); ++next) {
        take(a[next]);
    }
    if (wholeSurface()) {
        return false;
    }
    if (left > right) {
        box[0] = box[1] = box[2] = box[3] = 0;
        return true;
    }
    // A pixel belongs to a quad when its centre does; one pixel more each way covers any rounding.
    box[0] = std::clamp(static_cast<int>(std::floor(left)) - 1, 0, w);
    box[1] = std::clamp(static_cast<int>(std::floor(bottom)) - 1, 0, h);
    box[2] = std::clamp(static_cast<int>(std::ceil(right)) + 1, 0, w);
    box[3] = std::clamp(static_cast<int>(std::ceil(top)) + 1, 0, h);
    if (box[2] <= box[0] || box[3] <= box[1]) {
        box[0] = box[1] = box[2] = box[3] = 0;
    }
    return true;
}

// Draws the quads [from, to) of a kept frame, numbered in the order the GL draws them, each with its call's
// texture, blending and filtering, from the texture program in use; gives the number of calls.
long drawRange(const std::vector<KeptCall>& frame, const size_t from, const size_t to, const float* camera) {
    long calls = 0;
    size_t base = 0;
    static std::vector<Run> clipped;
    for (const KeptCall& call : frame) {
        const size_t quads = call.vertices.size() / 4;
        const size_t glowQuads = call.glow.size() / 4;
        const size_t end = base + quads + glowQuads;
        if (end > from && base < to) {
            GraphicsGL::shaderTexture->use();
            GraphicsGL::shaderTexture->PMWUniformMatrix(camera);
            glBindTexture(GL_TEXTURE_2D, call.texture);
            clipped.clear();
            for (const Run& run : call.runs) {
                const size_t first = std::max(base + run.first, from);
                const size_t last = std::min(base + run.first + run.count, to);
                if (first < last) {
                    clipped.push_back(Run{first - base, last - first, run.nearest});
                }
            }
            if (!clipped.empty()) {
                calls += drawRuns(call.vertices, clipped, call.blend, call.solid);
            }
            const size_t glowFirst = std::max(base + quads, from);
            const size_t glowLast = std::min(end, to);
            if (glowFirst < glowLast) {
                calls += drawRuns(call.glow,
                                  {Run{glowFirst - base - quads, glowLast - glowFirst, call.glowNearest}},
                                  GraphicsGL::BLEND_ADD, false);
            }
        }
        base = end;
    }
    return calls;
}

// The leading quads that several frames in a row share (a backdrop, a board's panel), drawn once into a
// texture the size of the surface: a frame that starts with them copies that picture, one texel on one
// pixel with blending off, and draws only the rest. The copy holds exactly the pixels those quads leave,
// so the frame's pixels stay what they are.
struct Underlay {
    unsigned int texture = 0;
    unsigned int framebuffer = 0;
    // Drawn upside down in the surface's pixel order, where the context blits (`blitting`): a window's
    // rows are stored top first, so its picture lies in memory as the surface's does, and a software
    // renderer blits it onto the surface as a copy of rows instead of drawing it as a quad. Its pixels are
    // those the surface gets, since the surface itself is drawn upside down underneath.
    bool upsideDown = false;
    int w = 0;
    int h = 0;
    // A framebuffer object of this kind could not be made: no more tries.
    bool unavailable = false;
    bool valid = false;
    bool cleared = false;
    // The quads it holds, as drawn.
    std::vector<unsigned int> textures;
    std::vector<int> blends;
    std::vector<BatchVertex> corners;
    std::vector<Box> boxes;
    // Leading quads the frame on show shared with the frame before it.
    size_t lastShared = 0;
    // A frame that drew nothing has since looked for the base picture of these quads.
    bool baseChecked = false;

    size_t count() const { return textures.size(); }

    // Its quads, as a frame's are listed.
    void list(std::vector<QuadRef>& out) const {
        out.clear();
        for (size_t q = 0; q < count(); ++q) {
            const BatchVertex* c = &corners[q * 4];
            out.push_back(
                QuadRef{c, textures[q], blends[q], quadHash(c, textures[q], blends[q]), false, false});
        }
    }

    bool holds(const size_t mine, const QuadRef& quad) const {
        return quad.texture == textures[mine] && quad.blend == blends[mine] &&
               std::memcmp(quad.corners, &corners[mine * 4], 4 * sizeof(BatchVertex)) == 0;
    }

    // Whether `quads` start with the quads it holds.
    bool heldBy(const std::vector<QuadRef>& quads, const bool frameCleared) const {
        if (!valid || frameCleared != cleared || quads.size() < count()) {
            return false;
        }
        for (size_t q = 0; q < count(); ++q) {
            if (!holds(q, quads[q])) {
                return false;
            }
        }
        return true;
    }

    // Whether `quads` hold its quads in order with others among them (`extras`) that share no pixel with
    // any of its quads after them: those can be drawn after it, leaving every pixel as it is. `end` is
    // where its last quad is in `quads`.
    bool heldAmong(const std::vector<QuadRef>& quads, const bool frameCleared, std::vector<size_t>& extras,
                   size_t& end) const {
        extras.clear();
        if (!valid || frameCleared != cleared) {
            return false;
        }
        // Whether they are all there at all, before the dearer test of what lies among them.
        size_t mine = 0;
        size_t q = 0;
        for (; q < quads.size() && mine < count(); ++q) {
            mine += holds(mine, quads[q]) ? 1 : 0;
        }
        if (mine < count()) {
            return false;
        }
        end = q;
        mine = 0;
        for (q = 0; q < end; ++q) {
            if (holds(mine, quads[q])) {
                ++mine;
                continue;
            }
            const Box box = boxOf(quads[q].corners);
            for (size_t later = mine; later < count(); ++later) {
                if (overlap(boxes[later], box)) {
                    extras.clear();
                    return false;
                }
            }
            extras.push_back(q);
        }
        return true;
    }
};

Underlay& underlay() {
    static Underlay state;
    return state;
}

// The leading quads of the underlay up to its last large one (the backdrop and panels a screen is laid out
// with), kept in a picture of their own when small quads (a board's blocks) follow them: when those change
// all at once, the frame starts from this picture instead of drawing the large ones again in that frame. It
// is drawn in a frame that draws nothing (a board at rest), off the frames that draw.
Underlay& baseUnderlay() {
    static Underlay state;
    return state;
}

// Pixels of the surface inside the quad's bounding box.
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
    return right > left && top > bottom ? (right - left) * (top - bottom) : 0.0f;
}

// Pixels of the surface that the quads cover, each counted once per quad.
float coveredArea(const std::vector<QuadRef>& quads, const size_t count, const int w, const int h) {
    float area = 0.0f;
    for (size_t q = 0; q < count; ++q) {
        area += quadArea(quads[q], w, h);
    }
    return area;
}

size_t sharedPrefix(const std::vector<QuadRef>& a, const std::vector<QuadRef>& b) {
    size_t n = 0;
    while (n < a.size() && n < b.size() && sameQuad(a[n], b[n])) {
        ++n;
    }
    return n;
}

// What this context offers for copying an underlay onto the surface.
struct Blitting {
    // glBlitFramebuffer (OpenGL ES 3) onto the context's own surface of one sample a pixel (not a
    // framebuffer object, whose rows lie the other way up).
    bool available = false;
    // The pixel order the surface reads back in, and so most likely stores: a copy in the same order is
    // a copy of bytes.
    GLenum format = GL_RGBA;
};

Blitting& blitting() {
    static Blitting state;
    return state;
}

// Asked once for each context, before it draws.
void checkBlitting() {
    Blitting& b = blitting();
    b = Blitting();
#ifndef __EMSCRIPTEN__
    const auto* const version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    int major = 0;
    GLint samples = 0;
    glGetIntegerv(GL_SAMPLE_BUFFERS, &samples);
    GLint surface = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &surface);
    b.available = version != nullptr && std::sscanf(version, "OpenGL ES %d", &major) == 1 && major >= 3 &&
                  samples == 0 && surface == 0;
    const auto* const extensions = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
    GLint readFormat = 0;
    glGetIntegerv(GL_IMPLEMENTATION_COLOR_READ_FORMAT, &readFormat);
    if (extensions != nullptr && std::strstr(extensions, "GL_EXT_texture_format_BGRA8888") != nullptr &&
        readFormat == GL_BGRA_EXT) {
        b.format = GL_BGRA_EXT;
    }
    // Whatever went wrong in asking stays out of the game's own error checks; bounded, since a lost
    // context may report its loss again and again.
    for (int i = 0; i < 8 && glGetError() != GL_NO_ERROR; ++i) {
    }
#endif
}

void deleteFramebuffer(unsigned int& texture, unsigned int& framebuffer) {
    if (framebuffer != 0 && glIsFramebuffer(framebuffer) == GL_TRUE) {
        glDeleteFramebuffers(1, &framebuffer);
    }
    if (texture != 0 && glIsTexture(texture) == GL_TRUE) {
        glDeleteTextures(1, &texture);
    }
    texture = 0;
    framebuffer = 0;
}

void dropUnderlay(Underlay& u) {
    deleteFramebuffer(u.texture, u.framebuffer);
    u = Underlay();
}

void dropUnderlays() {
    dropUnderlay(underlay());
    dropUnderlay(baseUnderlay());
}

// A texture of w x h in `format` behind a new framebuffer object, left bound; false when that framebuffer
// is not complete.
bool makeFramebuffer(unsigned int& texture, unsigned int& framebuffer, const int w, const int h,
                     const GLenum format) {
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexImage2D(GL_TEXTURE_2D, 0, static_cast<GLint>(format), w, h, 0, format, GL_UNSIGNED_BYTE, nullptr);
    glGenFramebuffers(1, &framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
    return glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
}

// A texture of w x h behind a framebuffer object in `u`, upside down where the context blits, bound as
// the framebuffer; false when none can be had. `previous` is the framebuffer to go back to.
bool bindUnderlay(Underlay& u, const int w, const int h, const GLint previous) {
    if (u.unavailable) {
        return false;
    }
    if (u.texture == 0 || u.w != w || u.h != h) {
        dropUnderlay(u);
        u.upsideDown = blitting().available && GraphicsGL::getTuning().blitPictures &&
                       makeFramebuffer(u.texture, u.framebuffer, w, h, blitting().format);
        if (!u.upsideDown) {
            // Drawn upright and copied as a quad, then.
            deleteFramebuffer(u.texture, u.framebuffer);
        }
        if (!u.upsideDown && !makeFramebuffer(u.texture, u.framebuffer, w, h, GL_RGBA)) {
            glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(previous));
            dropUnderlay(u);
            u.unavailable = true;
            return false;
        }
        u.w = w;
        u.h = h;
    }
    glBindFramebuffer(GL_FRAMEBUFFER, u.framebuffer);
    return true;
}

void holdQuads(Underlay& u, const std::vector<QuadRef>& quads, const size_t count, const bool cleared) {
    u.valid = true;
    u.cleared = cleared;
    u.textures.clear();
    u.blends.clear();
    u.corners.clear();
    u.boxes.clear();
    for (size_t q = 0; q < count; ++q) {
        u.textures.push_back(quads[q].texture);
        u.blends.push_back(quads[q].blend);
        u.corners.insert(u.corners.end(), quads[q].corners, quads[q].corners + 4);
        u.boxes.push_back(boxOf(quads[q].corners));
    }
}

void clearToBlack();

// How many leading quads of the first `count` go into the base picture: up to the last one that covers a
// quarter of the surface, when quads follow it and those before it cover the surface more than once; 0
// for no base.
size_t basePrefix(const std::vector<QuadRef>& quads, const size_t count, const int w, const int h) {
    const float surface = static_cast<float>(w) * static_cast<float>(h);
    for (size_t q = count; q-- > 0;) {
        if (quadArea(quads[q], w, h) >= 0.25f * surface) {
            const bool followed = q + 1 < count;
            return followed && coveredArea(quads, q + 1, w, h) >= 1.25f * surface ? q + 1 : 0;
        }
    }
    return 0;
}

// Draws the first `count` quads of the frame (and its clear) into `u`; false when no framebuffer object of
// the surface's size can be had. A picture that still holds other quads is drawn again only where they
// differ from these (a block that fell, a bar that grew), as the surface is; `onlyInPart` makes it give
// up, drawing nothing, when that would be more than half the surface.
bool buildUnderlay(Underlay& u, const std::vector<KeptCall>& frame, const std::vector<QuadRef>& quads,
                   const size_t count, const bool cleared, const int w, const int h, const float* camera,
                   const bool onlyInPart = false) {
    int box[4] = {0, 0, w, h};
    bool inPart = false;
    if (u.valid && u.cleared == cleared && u.w == w && u.h == h) {
        static std::vector<QuadRef> held;
        static std::vector<QuadRef> wanted;
        u.list(held);
        wanted.assign(quads.begin(), quads.begin() + static_cast<std::ptrdiff_t>(count));
        inPart = damage(held, wanted, w, h, box);
    }
    const long pixels = static_cast<long>(box[2] - box[0]) * (box[3] - box[1]);
    if (onlyInPart && (!inPart || pixels > static_cast<long>(w) * h / 2)) {
        return false;
    }
    GLint previous = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &previous);
    if (!bindUnderlay(u, w, h, previous)) {
        return false;
    }
    if (inPart) {
        glEnable(GL_SCISSOR_TEST);
        const int bottom = u.upsideDown ? h - box[3] : box[1];
        glScissor(box[0], bottom, box[2] - box[0], box[3] - box[1]);
    }
    if (cleared) {
        clearToBlack();
    }
    // Turned upside down, the camera's y row changes sign and nothing else: every position the surface
    // would get, mirrored bit for bit.
    float turned[16];
    std::copy(camera, camera + 16, turned);
    if (u.upsideDown) {
        for (const int i : {1, 5, 9, 13}) {
            turned[i] = -turned[i];
        }
    }
    drawRange(frame, 0, count, turned);
    if (inPart) {
        glDisable(GL_SCISSOR_TEST);
    }
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(previous));
    holdQuads(u, quads, count, cleared);
    u.baseChecked = false;
    return true;
}

// In a frame that draws nothing, over the frame on show that starts with the underlay: its base picture,
// once for each underlay, unless the one there already holds the same quads.
void prepareBase(const std::vector<KeptCall>& shown, std::vector<QuadRef>& quads, const bool cleared,
                 const int w, const int h, const float* camera) {
    Underlay& u = underlay();
    if (!u.valid || u.baseChecked || u.cleared != cleared) {
        return;
    }
    u.baseChecked = true;
    listQuads(shown, quads);
    if (!u.heldBy(quads, cleared)) {
        return;
    }
    const size_t split = basePrefix(quads, u.count(), w, h);
    Underlay& base = baseUnderlay();
    if (split == 0 || (base.count() == split && base.heldBy(quads, cleared))) {
        return;
    }
    base.valid = false;
    buildUnderlay(base, shown, quads, split, cleared, w, h, camera);
}

// The quads `which` of `quads`, in that order, as calls of their own: consecutive ones drawn the same way
// share a call.
void gatherQuads(const std::vector<QuadRef>& quads, const std::vector<size_t>& which,
                 std::vector<KeptCall>& calls) {
    calls.clear();
    for (const size_t q : which) {
        const QuadRef& quad = quads[q];
        if (calls.empty() || calls.back().texture != quad.texture || calls.back().blend != quad.blend ||
            calls.back().solid != quad.solid) {
            calls.push_back(KeptCall{quad.texture, quad.blend, quad.solid, {}, {}, {}, false, {}});
        }
        KeptCall& call = calls.back();
        if (call.runs.empty() || call.runs.back().nearest != quad.nearest) {
            call.runs.push_back(Run{call.vertices.size() / 4, 0, quad.nearest});
        }
        ++call.runs.back().count;
        call.vertices.insert(call.vertices.end(), quad.corners, quad.corners + 4);
    }
}

// An underlay drawn upside down onto the surface, turned back by the blit, inside `box` (left, bottom,
// right, top) where the scissor is on; false for one drawn upright.
bool blitUnderlay(const Underlay& u, const bool scissored, const int* box) {
#ifdef __EMSCRIPTEN__
    // WebGL 1 has no blits.
    (void)u;
    (void)scissored;
    (void)box;
    return false;
#else
    if (!u.upsideDown) {
        return false;
    }
    const int whole[4] = {0, 0, u.w, u.h};
    const int* const r = scissored ? box : whole;
    GLint surface = 0;
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &surface);
    // A blit under the scissor is no plain copy of rows; the rectangle itself keeps it inside.
    if (scissored) {
        glDisable(GL_SCISSOR_TEST);
    }
    glBindFramebuffer(GL_READ_FRAMEBUFFER, u.framebuffer);
    glBlitFramebuffer(r[0], u.h - r[1], r[2], u.h - r[3], r[0], r[1], r[2], r[3], GL_COLOR_BUFFER_BIT,
                      GL_NEAREST);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, static_cast<GLuint>(surface));
    if (scissored) {
        glEnable(GL_SCISSOR_TEST);
    }
    return true;
#endif
}

// An underlay onto the surface: blitted where it can be, else drawn as a quad with the texture program
// (inside the scissor, when it is on).
void drawUnderlay(const Underlay& u, const float* camera, const bool scissored, const int* box) {
    if (blitUnderlay(u, scissored, box)) {
        return;
    }
    const float w = static_cast<float>(u.w);
    const float h = static_cast<float>(u.h);
    // The texture's row 0 is the surface's bottom row.
    const std::vector<BatchVertex> quad = {{0, 0, 0, 1, 0, 0, 1, 1, 1, 1},
                                           {w, 0, 0, 1, 1, 0, 1, 1, 1, 1},
                                           {w, h, 0, 1, 1, 1, 1, 1, 1, 1},
                                           {0, h, 0, 1, 0, 1, 1, 1, 1, 1}};
    GraphicsGL::shaderTexture->use();
    GraphicsGL::shaderTexture->PMWUniformMatrix(camera);
    glBindTexture(GL_TEXTURE_2D, u.texture);
    drawRuns(quad, {Run{0, 1, true}}, GraphicsGL::BLEND_ALPHA, true);
    // A software rasteriser starts the copy on its threads while the rest is still being set up.
    glFlush();
}

// Whether a call drawn with blending off has a quad that lies flat and upright over the whole surface: it
// then replaces every pixel the clear before it would set, and that clear can go.
bool coversSurface(const KeptCall& call, const int w, const int h) {
    if (!call.solid) {
        return false;
    }
    for (size_t q = 0; q + 4 <= call.vertices.size(); q += 4) {
        const BatchVertex* c = &call.vertices[q];
        const bool flat = c[0].w == 1 && c[1].w == 1 && c[2].w == 1 && c[3].w == 1;
        const bool upright = c[0].y == c[1].y && c[1].x == c[2].x && c[2].y == c[3].y && c[3].x == c[0].x;
        if (flat && upright && std::min(c[0].x, c[2].x) <= 0 && std::min(c[0].y, c[2].y) <= 0 &&
            std::max(c[0].x, c[2].x) >= static_cast<float>(w) &&
            std::max(c[0].y, c[2].y) >= static_cast<float>(h)) {
            return true;
        }
    }
    return false;
}

// Whether the viewport is the design's size, as last read for this design size; init reads it again, since
// a context of its own (a new surface, one given back after a loss) may have a viewport of another size.
struct ViewCheck {
    int designW = -1;
    int designH = -1;
    bool matches = false;
};

ViewCheck& viewCheck() {
    static ViewCheck check;
    return check;
}

// init has set the renderer up, and release has not taken it down: a context given back gets its programs.
bool& programsWanted() {
    static bool wanted = false;
    return wanted;
}

// The pending quads forgotten, undrawn.
void dropBatch() {
    Batch& pending = batch();
    pending.vertices.clear();
    pending.glow.clear();
    pending.glowBoxes.clear();
    pending.boxes.clear();
    pending.exact.clear();
    pending.covers.clear();
}

void clearToBlack() {
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
}

void multiplyWorld(const GLMatrix& m) {
    Kazmath::kmMat4Multiply(GraphicsGL::worldMatrix.mat, GraphicsGL::worldMatrix.mat, m.mat);
}

// Draws the runs of one batch from the program and texture in use; gives the number of calls.
long drawRuns(const std::vector<BatchVertex>& vertices, const std::vector<Run>& runs, const int blend,
              const bool solid) {
    const BatchVertex* v = vertices.data();
    const int stride = static_cast<int>(sizeof(BatchVertex));
    GraphicsGL::shaderTexture->positionVertexAttrib(4, stride, &v->x);
    GraphicsGL::shaderTexture->coordVertexAttrib(2, stride, &v->u);
    GraphicsGL::shaderTexture->colorVertexAttrib(4, stride, &v->r);
    GraphicsGL::updataBlendFunc(blend);
    if (solid) {
        glDisable(GL_BLEND);
    }
    for (const Run& run : runs) {
        if (run.nearest) {
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        }
        glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(run.count * 6), GL_UNSIGNED_SHORT,
                       quadIndices() + run.first * 6);
        if (run.nearest) {
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        }
    }
    glDisable(GL_BLEND);
    return static_cast<long>(runs.size());
}

}  // namespace

void GraphicsGL::getView(int& w, int& h) {
    // A lost context has no viewport to tell: w and h stay what the caller knows.
    if (contextLost) {
        return;
    }
    GLint viewport[4] = {};
    glGetIntegerv(GL_VIEWPORT, viewport);
    w = viewport[2];
    h = viewport[3];
}

void GraphicsGL::init(int width, int height) {
    // Quads left from an earlier GL context name textures that no longer exist.
    dropBatch();
    release();
    viewCheck() = ViewCheck();
    programsWanted() = true;
    screenW = width;
    screenH = height;
    if (contextLost) {
        // A lost context compiles nothing, which would end the game: the programs come with the context.
        initMatrix(width, height);
        return;
    }
    checkBlitting();
    initShaderColor();
    initShaderTexture();
    initMatrix(width, height);
}

void GraphicsGL::release() {
    // A program still in use would only be flagged for deletion, and live on with the context.
    if (!contextLost) {
        glUseProgram(0);
    }
    programsWanted() = false;
    delete shaderColor;
    shaderColor = nullptr;
    delete shaderTexture;
    shaderTexture = nullptr;
    dropUnderlays();
}

void GraphicsGL::prepare() {
    if (contextLost) {
        return;
    }
    flush();
    const long calls = drawCallCount;
    float colour[16];
    float corners[12];
    std::copy(colorPoint, colorPoint + 16, colour);
    std::copy(vertexPoint, vertexPoint + 12, corners);
    unsigned int page = 0;
    float u = 0.0f;
    float v = 0.0f;
    if (tuning.sharedPages && TextureAtlas::prepare() && TextureAtlas::whiteTexel(0, page, u, v)) {
        // One pixel at the bottom-left corner, transparent black: under any blend it leaves the pixel black.
        const float pixel = 1.0f;
        const std::vector<BatchVertex> quad = {{0, 0, 0, 1, u, v, 0, 0, 0, 0},
                                               {pixel, 0, 0, 1, u, v, 0, 0, 0, 0},
                                               {pixel, pixel, 0, 1, u, v, 0, 0, 0, 0},
                                               {0, pixel, 0, 1, u, v, 0, 0, 0, 0}};
        shaderTexture->use();
        shaderTexture->PMWUniformMatrix(cameraMatrix().mat);
        glBindTexture(GL_TEXTURE_2D, page);
        for (const int blend : {BLEND_ALPHA, BLEND_ADD}) {
            for (const bool solid : {false, true}) {
                for (const bool nearest : {false, true}) {
                    drawBatch(quad, blend, solid, nearest);
                }
            }
        }
    }
    // The colour program, for a context without pages.
    IdentityWorld();
    updataVertexPoint(0, 0, 1, 1);
    updataColorPoint(0, 0, 0, 0);
    updataPMWMatrix();
    shaderColor->use();
    shaderColor->PMWUniformMatrix(PMWMatrix.mat);
    shaderColor->positionVertexAttrib(3, 12, vertexPoint);
    shaderColor->colorVertexAttrib(4, 16, colorPoint);
    updataBlendFunc(BLEND_ALPHA);
    glDrawArrays(GL_TRIANGLE_FAN, 0, 4);
    glDisable(GL_BLEND);
    glFinish();
    // The pixel drawn with blending off is no longer what the frame on show left there.
    keeping().shownValid = false;
    std::copy(colour, colour + 16, colorPoint);
    std::copy(corners, corners + 12, vertexPoint);
    drawCallCount = calls;
}

void GraphicsGL::initShaderColor() {
    shaderColor = new GLShaderColor("base/shaders/Color_mac.glsl");
    shaderColor->linkUniformPMW("u_PMW");
    shaderColor->linkAttribPosition("a_Position");
    shaderColor->linkAttribColor("a_Color");
}

void GraphicsGL::initShaderTexture() {
    shaderTexture = new GLShaderTexture("base/shaders/Texture_mac.glsl");
    shaderTexture->linkUniformPMW("u_PMW");
    shaderTexture->linkAttribPosition("a_Position");
    shaderTexture->linkAttribCoord("a_Coord");
    shaderTexture->linkAttribColor("a_Color");
}

void GraphicsGL::initMatrix(int w, int h) {
    // Pending quads are still to go through the camera they were drawn under.
    flush();
    texturesChanging();
    const float hw = static_cast<float>(w >> 1);
    const float hh = static_cast<float>(h >> 1);
    projectionMatrix.populateOrthoFromFrustum(-hw, hw, -hh, hh, 0.1f, 1000.0f);
    modelViewMatrix.populateToLookAt({hw, hh, 0.0f}, {hw, hh, 500.0f}, {0.0f, 1.0f, 0.0f});
    worldMatrix.populateZero();
    worldMatrix.populateIdentity();
    PMWMatrix.populateZero();
    PMWMatrix.populateIdentity();
    GLMatrix& camera = cameraMatrix();
    camera.populateZero();
    camera.populateIdentity();
    Kazmath::kmMat4Multiply(camera.mat, camera.mat, projectionMatrix.mat);
    Kazmath::kmMat4Multiply(camera.mat, camera.mat, modelViewMatrix.mat);
}

void GraphicsGL::setFont(FontGL* font) {
    curFont = font;
}

void GraphicsGL::setColor(int r, int g, int b, int a) {
    updataColorPoint(r / 255.0f, g / 255.0f, b / 255.0f, a / 255.0f);
}

void GraphicsGL::updataColorPoint(float r, float g, float b, float a) {
    for (int corner = 0; corner < 4; ++corner) {
        float* colour = colorPoint + corner * 4;
        colour[0] = r;
        colour[1] = g;
        colour[2] = b;
        colour[3] = a;
    }
}

void GraphicsGL::updataCoordPoint(int flip) {
    if (flip < 0 || flip > 3) {
        return;
    }
    for (int i = 0; i < 8; ++i) {
        coordPoint[i] = kFlipCoords[flip][i];
    }
}

void GraphicsGL::updataVertexPoint(float x, float y, float w, float h) {
    const float corners[12] = {x, y, 0, x + w, y, 0, x + w, y + h, 0, x, y + h, 0};
    for (int i = 0; i < 12; ++i) {
        vertexPoint[i] = corners[i];
    }
}

void GraphicsGL::updataVertexPoint(float x, float y, float w, float h, int anchor) {
    const float halfW = w / 2;
    const float halfH = h / 2;
    switch (anchor) {
        case BOTTOM_LEFT:
            return updataVertexPoint(x, y, w, h);
        case BOTTOM_RIGHT:
            return updataVertexPoint(x - w, y, w, h);
        case TOP_RIGHT:
            return updataVertexPoint(x - w, y - h, w, h);
        case TOP_LEFT:
            return updataVertexPoint(x, y - h, w, h);
        case BOTTOM_CENTER:
            return updataVertexPoint(x - halfW, y, w, h);
        case CENTER:
            return updataVertexPoint(x - halfW, y - halfH, w, h);
        case TOP_CENTER:
            return updataVertexPoint(x - halfW, y - h, w, h);
        case LEFT_CENTER:
            return updataVertexPoint(x, y - halfH, w, h);
        case RIGHT_CENTER:
            return updataVertexPoint(x - w, y - halfH, w, h);
        default:
            // An unknown anchor keeps the previous quad.
            return;
    }
}

void GraphicsGL::updataBlendFunc(int mode) {
    glEnable(GL_BLEND);
    if (mode == BLEND_ALPHA) {
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    } else if (mode == BLEND_ADD) {
        glBlendFunc(GL_SRC_ALPHA, GL_ONE);
    }
}

void GraphicsGL::IdentityWorld() {
    worldMatrix.populateZero();
    worldMatrix.populateIdentity();
}

void GraphicsGL::updataTranslateMatrix(float x, float y, float z) {
    GLMatrix m;
    m.populateFromTranslation({x, y, z});
    multiplyWorld(m);
}

void GraphicsGL::updataRotateMatrix(float rx, float ry, float rz) {
    GLMatrix m;
    m.populateFromRotation({rx, ry, rz});
    multiplyWorld(m);
}

void GraphicsGL::updataScaledMatrix(float sx, float sy, float sz) {
    GLMatrix m;
    m.populateFromScale({sx, sy, sz});
    multiplyWorld(m);
}

void GraphicsGL::updataWorldMatrix(float x, float y, float, float, const gltfcb& p) {
    // The usual draw has neither rotation nor scale; its four products would only multiply by the identity.
    const bool plain =
        p.rotateX == 0 && p.rotateY == 0 && p.rotateZ == 0 && p.scaleX == 1 && p.scaleY == 1 && p.scaleZ == 1;
    if (plain) {
        return;
    }
    updataTranslateMatrix(x, y, 0);
    updataRotateMatrix(p.rotateX, p.rotateY, p.rotateZ);
    updataScaledMatrix(p.scaleX, p.scaleY, p.scaleZ);
    updataTranslateMatrix(-x, -y, 0);
}

void GraphicsGL::updataWorldMatrix(const GLMatrix& m) {
    multiplyWorld(m);
}

void GraphicsGL::updataPMWMatrix() {
    Kazmath::kmMat4Multiply(PMWMatrix.mat, cameraMatrix().mat, worldMatrix.mat);
}

bool GraphicsGL::blitsPictures() {
    return blitting().available && tuning.blitPictures;
}

void GraphicsGL::setTuning(const Tuning& value) {
    flush();
    if (value.blitPictures != tuning.blitPictures) {
        // Kept pictures lie the way up their copy onto the surface needs.
        texturesChanging();
        dropUnderlays();
    }
    tuning = value;
}

namespace {

// Where on the screen a quad of `image` covers every pixel with its opaque texels: the image's opaque area,
// half a texel in from each side so that linear filtering reads only opaque texels, through an upright world
// matrix `m`. Only for ordinary blending with an opaque colour, where each such pixel becomes the texel's;
// empty otherwise.
Box coverOf(const TextureGL* image, const float* m, const int blend, const bool opaqueColour) {
    if (image == nullptr || blend != GraphicsGL::BLEND_ALPHA || !opaqueColour) {
        return kNoBox;
    }
    const TexelRect& area = image->getOpaqueArea();
    const float* corner = GraphicsGL::vertexPoint;
    const float* unit = GraphicsGL::coordPoint;
    const bool upright = m[1] == 0 && m[4] == 0 && m[3] == 0 && m[7] == 0 && m[15] == 1 && m[0] != 0 &&
                         m[5] != 0 && corner[2] == 0 && corner[5] == 0 && corner[8] == 0 && corner[11] == 0;
    // Corners 0, 1 and 3 are the left-bottom, right-bottom and left-top ones; their unit texture
    // coordinates (flipped or not) tell which way the image runs.
    const float u0 = unit[0];
    const float u1 = unit[2];
    const float v0 = unit[1];
    const float v3 = unit[7];
    if (area.empty() || !upright || u0 == u1 || v0 == v3) {
        return kNoBox;
    }
    const float texelsW = static_cast<float>(image->getWidth());
    const float texelsH = static_cast<float>(image->getHeight());
    const float left = (static_cast<float>(area.left) + 0.5f) / texelsW;
    const float right = (static_cast<float>(area.right) - 0.5f) / texelsW;
    const float top = (static_cast<float>(area.top) + 0.5f) / texelsH;
    const float bottom = (static_cast<float>(area.bottom) - 0.5f) / texelsH;
    if (left >= right || top >= bottom) {
        return kNoBox;
    }
    const float x = corner[0];
    const float y = corner[1];
    const float w = corner[3] - corner[0];
    const float h = corner[10] - corner[1];
    const auto screenX = [&](const float u) { return m[0] * (x + w * (u - u0) / (u1 - u0)) + m[12]; };
    const auto screenY = [&](const float v) { return m[5] * (y + h * (v - v0) / (v3 - v0)) + m[13]; };
    const float xa = screenX(left);
    const float xb = screenX(right);
    const float ya = screenY(top);
    const float yb = screenY(bottom);
    return Box{std::min(xa, xb), std::min(ya, yb), std::max(xa, xb), std::max(ya, yb)};
}

}  // namespace

void GraphicsGL::drawTexturedQuad(unsigned int texture, int blend, const float* coords, bool opaque,
                                  const TextureGL* image) {
    Batch& pending = batch();
    // The corners go through the world matrix here and the camera in the shader; code that draws with
    // the product itself (the colour program) makes it with updataPMWMatrix() first.
    const float* m = worldMatrix.mat;
    BatchVertex corners[4] = {};
    bool opaqueColour = true;
    for (int c = 0; c < 4; ++c) {
        const float x = vertexPoint[c * 3];
        const float y = vertexPoint[c * 3 + 1];
        const float z = vertexPoint[c * 3 + 2];
        const float* colour = colorPoint + c * 4;
        corners[c] = {m[0] * x + m[4] * y + m[8] * z + m[12],
                      m[1] * x + m[5] * y + m[9] * z + m[13],
                      m[2] * x + m[6] * y + m[10] * z + m[14],
                      m[3] * x + m[7] * y + m[11] * z + m[15],
                      coords[c * 2],
                      coords[c * 2 + 1],
                      colour[0],
                      colour[1],
                      colour[2],
                      colour[3]};
        opaqueColour = opaqueColour && colour[3] == 1.0f;
    }
    const Box box = boxOf(corners);
    // Large opaque pictures (backgrounds) are worth a call of their own without blending; small ones ride
    // along with the rest.
    constexpr float kSolidArea = 640.0f * 240.0f;
    const bool solid = tuning.solidPictures && opaque && opaqueColour && blend == BLEND_ALPHA &&
                       (box.right - box.left) * (box.top - box.bottom) >= kSolidArea;
    // One texel on one pixel: no turn or scale, whole design units, a design the size of the surface.
    const float w = vertexPoint[3] - vertexPoint[0];
    const float h = vertexPoint[7] - vertexPoint[1];
    // A mirror (scale -1) still puts each texel's centre on a pixel's centre.
    const bool texelExact = std::fabs(m[0]) == 1 && m[1] == 0 && m[4] == 0 && std::fabs(m[5]) == 1 &&
                            m[3] == 0 && m[7] == 0 && m[15] == 1 && box.left == std::floor(box.left) &&
                            box.bottom == std::floor(box.bottom) && box.right - box.left == w &&
                            box.top - box.bottom == h && viewMatchesDesign();

    if (tuning.deferGlow && blend == BLEND_ADD && !pending.vertices.empty() && !pending.solid &&
        pending.texture == texture && pending.blend == BLEND_ALPHA) {
        pending.glow.insert(pending.glow.end(), corners, corners + 4);
        pending.glowBoxes.push_back(box);
        pending.glowExact = pending.glowExact && texelExact;
        return;
    }
    const bool sameKind = texture == pending.texture && blend == pending.blend && solid == pending.solid;
    bool meetsGlow = false;
    for (const Box& glow : pending.glowBoxes) {
        meetsGlow = meetsGlow || overlap(glow, box);
    }
    if (!pending.vertices.empty() && (!sameKind || meetsGlow)) {
        flush();
    }
    if (pending.vertices.empty()) {
        pending.texture = texture;
        pending.blend = blend;
        pending.solid = solid;
        pending.texelExact = true;
        pending.glowExact = true;
    }
    pending.texelExact = pending.texelExact && texelExact;
    if (pending.vertices.capacity() == 0) {
        pending.vertices.reserve(kBatchQuads * 4);
        pending.boxes.reserve(kBatchQuads);
        pending.exact.reserve(kBatchQuads);
        pending.covers.reserve(kBatchQuads);
    }
    pending.vertices.insert(pending.vertices.end(), corners, corners + 4);
    pending.boxes.push_back(box);
    pending.exact.push_back(texelExact ? 1 : 0);
    // Only a kept frame leaves quads out; one drawn as it goes has no use for covers.
    const bool kept = tuning.dropHidden && keeping().keeping;
    pending.covers.push_back(kept ? coverOf(image, m, blend, opaqueColour) : kNoBox);
    if (pending.vertices.size() + pending.glow.size() >= kBatchQuads * 4) {
        flush();
    }
}

bool GraphicsGL::viewMatchesDesign() {
    ViewCheck& check = viewCheck();
    if (check.designW != screenW || check.designH != screenH) {
        int w = 0;
        int h = 0;
        getView(w, h);
        check.designW = screenW;
        check.designH = screenH;
        check.matches = w == screenW && h == screenH;
    }
    return check.matches;
}

void GraphicsGL::drawBatch(const std::vector<BatchVertex>& vertices, const int blend, const bool solid,
                           const bool nearest) {
    drawCallCount += drawRuns(vertices, {Run{0, vertices.size() / 4, nearest}}, blend, solid);
}

void GraphicsGL::flush() {
    Batch& pending = batch();
    if (pending.vertices.empty()) {
        return;
    }
    if (contextLost) {
        dropBatch();
        return;
    }
    static std::vector<BatchVertex> ordered;
    static std::vector<Box> orderedCovers;
    static std::vector<Run> runs;
    const std::vector<BatchVertex>* vertices = &pending.vertices;
    const std::vector<Box>* covers = &pending.covers;
    if (!tuning.texelFilter || pending.texelExact || !splitRuns(pending, ordered, orderedCovers, runs)) {
        runs.assign(1, Run{0, pending.vertices.size() / 4, tuning.texelFilter && pending.texelExact});
    } else {
        vertices = &ordered;
        covers = &orderedCovers;
    }
    const bool glowNearest = tuning.texelFilter && pending.glowExact;
    FrameKeeping& kept = keeping();
    if (kept.keeping) {
        // Counted as drawn: the frame's calls are the same whether or not it reaches the GL.
        drawCallCount += static_cast<long>(runs.size()) + (pending.glow.empty() ? 0 : 1);
        kept.frame.push_back(KeptCall{pending.texture, pending.blend, pending.solid, runs, *vertices,
                                      pending.glow, glowNearest, *covers});
    } else {
        // Drawn as it goes: the surface no longer holds just the frame on show.
        kept.shownValid = false;
        shaderTexture->use();
        shaderTexture->PMWUniformMatrix(cameraMatrix().mat);
        glBindTexture(GL_TEXTURE_2D, pending.texture);
        drawCallCount += drawRuns(*vertices, runs, pending.blend, pending.solid);
        if (!pending.glow.empty()) {
            drawBatch(pending.glow, BLEND_ADD, false, glowNearest);
        }
    }
    pending.vertices.clear();
    pending.boxes.clear();
    pending.exact.clear();
    pending.covers.clear();
    pending.glow.clear();
    pending.glowBoxes.clear();
}

void GraphicsGL::beginFrame(const bool mayReuse, const bool keepsPixels) {
    FrameKeeping& kept = keeping();
    kept.frame.clear();
    kept.keeping = mayReuse;
    kept.keepsPixels = mayReuse && keepsPixels;
    kept.cleared = false;
}

void GraphicsGL::clearFrame() {
    FrameKeeping& kept = keeping();
    if (contextLost) {
        return;
    }
    if (kept.keeping && kept.frame.empty() && batch().vertices.empty()) {
        kept.cleared = true;
        return;
    }
    // A clear after drawing wipes what came before it: the frame is drawn as it goes from here.
    flush();
    drawKept();
    clearToBlack();
    kept.shownValid = false;
}

void GraphicsGL::drawKept() {
    FrameKeeping& kept = keeping();
    if (!kept.keeping) {
        return;
    }
    kept.keeping = false;
    if (contextLost) {
        kept.frame.clear();
        return;
    }
    if (kept.cleared && !(!kept.frame.empty() && coversSurface(kept.frame.front(), screenW, screenH))) {
        clearToBlack();
    }
    // They were counted when kept.
    drawRange(kept.frame, 0, SIZE_MAX, cameraMatrix().mat);
}

bool GraphicsGL::endFrame() {
    flush();
    FrameKeeping& kept = keeping();
    if (contextLost) {
        // Nothing reached a surface: the one on show stays as it is.
        kept.frame.clear();
        kept.keeping = false;
        kept.shownValid = false;
        lastRedrawArea = 0;
        return false;
    }
    const long surface = static_cast<long>(screenW) * screenH;
    if (!kept.keeping) {
        // Drawn as it went, or with something beside the batches: not a frame to compare the next with.
        kept.shownValid = false;
        lastRedrawArea = surface;
        return true;
    }
    if (tuning.dropHidden) {
        long calls = 0;
        hiddenQuadCount += static_cast<long>(dropHidden(kept.frame, screenW, screenH, calls));
        drawCallCount -= calls;
    }
    const bool comparable = kept.shownValid && kept.cleared == kept.shownCleared;
    static std::vector<QuadRef> shownQuads;
    if (comparable && kept.frame == kept.shown) {
        kept.keeping = false;
        lastRedrawArea = 0;
        if (tuning.partialRedraw && viewMatchesDesign() && kept.cleared) {
            prepareBase(kept.shown, shownQuads, kept.cleared, screenW, screenH, cameraMatrix().mat);
        }
        return false;
    }
    static std::vector<QuadRef> nextQuads;
    const bool shortcuts = tuning.partialRedraw && viewMatchesDesign();
    if (shortcuts) {
        listQuads(kept.frame, nextQuads);
        // Pointers into the frame on show itself, not into a copy of it.
        static const std::vector<KeptCall> none;
        listQuads(comparable ? kept.shown : none, shownQuads);
    }
    int box[4] = {};
    const bool partial =
        shortcuts && kept.keepsPixels && comparable && damage(shownQuads, nextQuads, screenW, screenH, box);
    // A picture of the leading quads this frame shares with the last two, once they cover more than the
    // surface: copying it costs one surface of pixels.
    Underlay& under = underlay();
    Underlay& base = baseUnderlay();
    const Underlay* withUnderlay = nullptr;
    // Where the quads drawn over the underlay start, and those among its own to be drawn after it.
    size_t restFrom = 0;
    static std::vector<size_t> extras;
    extras.clear();
    // Only over a clear: pixels the leading quads leave uncovered are then black in the copy as on the
    // surface.
    if (shortcuts && kept.cleared) {
        const size_t shared = sharedPrefix(shownQuads, nextQuads);
        const size_t stable = std::min(shared, under.lastShared);
        under.lastShared = shared;
        // Whether `u`, holding as many leading quads as the frame starts with a few of them changed, could
        // be drawn again around those alone and so be started from.
        const auto broughtUpToDate = [&](Underlay& u) {
            return u.valid && nextQuads.size() >= u.count() &&
                   coveredArea(nextQuads, u.count(), screenW, screenH) >=
                       1.25f * static_cast<float>(surface) &&
                   buildUnderlay(u, kept.frame, nextQuads, u.count(), kept.cleared, screenW, screenH,
                                 cameraMatrix().mat, true);
        };
        if (under.heldBy(nextQuads, kept.cleared)) {
            withUnderlay = &under;
        } else if (under.heldAmong(nextQuads, kept.cleared, extras, restFrom)) {
            // New quads among the held ones, such as fragments bursting from blocks at rest.
            withUnderlay = &under;
        } else if (base.heldBy(nextQuads, kept.cleared)) {
            withUnderlay = &base;
        } else if (broughtUpToDate(under)) {
            // The score bar while it grows.
            withUnderlay = &under;
        } else if (stable > 0 &&
                   coveredArea(nextQuads, stable, screenW, screenH) >= 1.25f * static_cast<float>(surface) &&
                   buildUnderlay(under, kept.frame, nextQuads, stable, kept.cleared, screenW, screenH,
                                 cameraMatrix().mat)) {
            withUnderlay = &under;
        } else if (broughtUpToDate(base)) {
            // The score bar turning full while the blocks fall, which the other picture holds too.
            withUnderlay = &base;
        }
    }
    lastRedrawArea = surface;
    if (partial) {
        glEnable(GL_SCISSOR_TEST);
        glScissor(box[0], box[1], box[2] - box[0], box[3] - box[1]);
        lastRedrawArea = static_cast<long>(box[2] - box[0]) * (box[3] - box[1]);
    }
    if (withUnderlay) {
        // Counted when kept, as the calls the underlay stands for.
        const long calls = drawCallCount;
        kept.keeping = false;
        drawUnderlay(*withUnderlay, cameraMatrix().mat, partial, box);
        if (extras.empty()) {
            restFrom = withUnderlay->count();
        } else {
            static std::vector<KeptCall> apart;
            gatherQuads(nextQuads, extras, apart);
            drawRange(apart, 0, SIZE_MAX, cameraMatrix().mat);
        }
        drawRange(kept.frame, restFrom, SIZE_MAX, cameraMatrix().mat);
        drawCallCount = calls;
    } else {
        drawKept();
    }
    if (partial) {
        glDisable(GL_SCISSOR_TEST);
    }
    kept.shown.swap(kept.frame);
    kept.shownCleared = kept.cleared;
    kept.shownValid = true;
    return true;
}

void GraphicsGL::loseContext() {
    if (contextLost) {
        return;
    }
    contextLost = true;
    // Nothing kept names a GL object any more: no quad, frame, picture or program is drawn or deleted.
    dropBatch();
    keeping() = FrameKeeping();
    underlay() = Underlay();
    baseUnderlay() = Underlay();
    blitting() = Blitting();
    for (GLShader* const shader :
         {static_cast<GLShader*>(shaderColor), static_cast<GLShader*>(shaderTexture)}) {
        if (shader != nullptr) {
            shader->forgetProgram();
        }
    }
    TextureAtlas::forgetContext();
    TextureGL::forgetAll();
    FontGL::forgetGlyphs();
}

void GraphicsGL::restoreContext() {
    if (!contextLost) {
        return;
    }
    contextLost = false;
    TextureAtlas::remakePages();
    TextureGL::remakeAll();
    FontGL::remakeGlyphs();
    // A renderer that was never set up waits for its launch to do it.
    if (programsWanted()) {
        init(screenW, screenH);
        prepare();
    }
    texturesChanging();
}

void GraphicsGL::texturesChanging() {
    drawKept();
    keeping().shownValid = false;
    underlay().valid = false;
    underlay().lastShared = 0;
    baseUnderlay().valid = false;
}

void GraphicsGL::drawTexture(TextureGL* t, int x, int y, int anchor) {
    drawTexture(t, x, y, gltfcb(), anchor);
}

void GraphicsGL::drawTexture(TextureGL* t, int x, int y, const gltfcb& p, int anchor) {
    if (!t) {
        return;
    }
    const float w = static_cast<float>(t->getWidth());
    const float h = static_cast<float>(t->getHeight());
    const float fx = static_cast<float>(x);
    const float fy = static_cast<float>(y);
    updataVertexPoint(fx, fy, w, h, anchor);
    updataCoordPoint(p.flip);
    updataColorPoint(p.red, p.green, p.blue, p.alpha);
    IdentityWorld();
    updataWorldMatrix(fx, fy, w, h, p);
    drawTexturedQuad(t->getTexture(), p.blend, sampledCoords(t->getSlot()), t->isOpaque(), t);
}

void GraphicsGL::drawTexture(TextureGL* t, float x, float y, const glmfcb& p) {
    if (!t) {
        return;
    }
    const float w = static_cast<float>(t->getWidth());
    const float h = static_cast<float>(t->getHeight());
    updataVertexPoint(x, y - h, w, h);
    updataCoordPoint(p.flip);
    updataColorPoint(p.red, p.green, p.blue, p.alpha);
    IdentityWorld();
    updataWorldMatrix(p.matrix);
    drawTexturedQuad(t->getTexture(), p.blend, sampledCoords(t->getSlot()), t->isOpaque(), t);
}

void GraphicsGL::drawTextureChar(TextureChar* c, int x, int y) {
    updataVertexPoint(static_cast<float>(x), static_cast<float>(y), static_cast<float>(c->getWidth()),
                      static_cast<float>(c->getHeight()));
    updataCoordPoint(FLIP_NONE);
    IdentityWorld();
    drawTexturedQuad(c->getTexture(), BLEND_ALPHA, sampledCoords(c->getSlot()), false, nullptr);
}

void GraphicsGL::fillRect(int x, int y, int w, int h) {
    updataVertexPoint(static_cast<float>(x), static_cast<float>(y), static_cast<float>(w),
                      static_cast<float>(h));
    IdentityWorld();
    // As a quad of the white texel of the page in use, the rectangle joins the batch around it; the colour
    // program is only for a context without pages.
    unsigned int page = 0;
    float u = 0.0f;
    float v = 0.0f;
    if (tuning.sharedPages && TextureAtlas::whiteTexel(batch().texture, page, u, v)) {
        const float white[8] = {u, v, u, v, u, v, u, v};
        drawTexturedQuad(page, BLEND_ALPHA, white, true, nullptr);
        return;
    }
    flush();
    // Outside the batches: what was kept goes first, and this frame is drawn.
    drawKept();
    keeping().shownValid = false;
    if (contextLost) {
        return;
    }
    updataPMWMatrix();
    shaderColor->use();
    shaderColor->PMWUniformMatrix(PMWMatrix.mat);
    shaderColor->positionVertexAttrib(3, 12, vertexPoint);
    shaderColor->colorVertexAttrib(4, 16, colorPoint);
    updataBlendFunc(BLEND_ALPHA);
    glDrawArrays(GL_TRIANGLE_FAN, 0, 4);
    ++drawCallCount;
}

void GraphicsGL::drawString(const std::string& s, int x, int y, int anchor) {
    if (!curFont) {
        return;
    }
    const WString text(s);
    std::vector<TextureChar*> glyphs;
    glyphs.reserve(static_cast<size_t>(text.size()));
    int total = 0;
    int lineH = 0;
    for (int i = 0; i < text.size(); ++i) {
        TextureChar* glyph = curFont->getTextureChar(text.charAt(i));
        glyphs.push_back(glyph);
        total += glyph->getCharW();
        lineH = glyph->getCharH();
    }
    int penX = 0;
    int bottom = 0;
    switch (anchor) {
        case BOTTOM_LEFT:
            penX = x;
            bottom = y;
            break;
        case BOTTOM_RIGHT:
            penX = x - total;
            bottom = y;
            break;
        case BOTTOM_CENTER:
            penX = x - (total >> 1);
            bottom = y;
            break;
        case CENTER:
            penX = x - (total >> 1);
            bottom = y - (lineH >> 1);
            break;
        case LEFT_CENTER:
            penX = x;
            bottom = y - (lineH >> 1);
            break;
        case RIGHT_CENTER:
            penX = x - total;
            bottom = y - (lineH >> 1);
            break;
        default:
            // No caller uses the other anchors; their text starts at the screen's origin.
            break;
    }
    for (TextureChar* glyph : glyphs) {
        drawTextureChar(glyph, penX, bottom);
        penX += glyph->getCharW();
    }
}
