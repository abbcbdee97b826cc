/*
 * Removes from a frame the quads that a later quad's opaque area wholly covers, so that they need
 * not be drawn. drop numbers the quads in draw order while gathering the covers, sorts these into
 * a grid, flags the hidden quads and packs what is left. The passes share the covers, the grid and
 * the flags and must run in that order. They also have to count quads alike: each call's vertices
 * first, then its glow. coverOf stands apart and works out the cover of a single image quad.
 */
#include "graphics/HiddenQuads.h"

#include <algorithm>
#include <cmath>

#include "graphics/TextureGL.h"

namespace graphics {

namespace {

// A cover that holds a quad holds its centre: each cover is listed in the cells of a coarse grid it
// meets, and a quad looks only in its centre's cell.
constexpr float kCell = 64.0f;

// The rasteriser's sub-pixel snapping stays well inside this.
constexpr float kMargin = 1.0f / 16.0f;

// The margin is taken off each side of the cover, so a box equal to the cover is not inside it: a
// cover from 101 to 227 hides only what lies within 101.0625 to 226.9375.
bool inside(const Box& box, const Box& cover) {
    return cover.left + kMargin <= box.left && box.right <= cover.right - kMargin &&
           cover.bottom + kMargin <= box.bottom && box.top <= cover.top - kMargin;
}

}  // namespace

// Returns the number of quads removed and sets calls to the draw calls saved by it. With no covers
// or nothing hidden, the frame is left untouched.
size_t HiddenQuads::drop(std::vector<DrawCall>& frame, const int w, const int h, long& calls) {
    calls = 0;
    const size_t quads = listCovers(frame);
    if (covers_.empty()) {
        return 0;
    }
    // Rounds up so that a partial cell at the edge counts: a width of 480 gives 543 / 64 = 8
    // columns. At least one is needed, or the clamp in cellOf would have an upper bound below
    // zero.
    columns_ = std::max(1, (w + 63) / 64);
    rows_ = std::max(1, (h + 63) / 64);
    buildGrid();
    hidden_.assign(quads, 0);
    const size_t dropped = markHidden(frame);
    if (dropped == 0) {
        return 0;
    }
    calls = compact(frame);
    frame.erase(
        std::remove_if(frame.begin(), frame.end(),
                       [](const DrawCall& call) { return call.vertices.empty() && call.glow.empty(); }),
        frame.end());
    return dropped;
}

size_t HiddenQuads::listCovers(const std::vector<DrawCall>& frame) {
    covers_.clear();
    size_t quads = 0;
    for (const DrawCall& call : frame) {
        for (size_t q = 0; q < call.covers.size(); ++q) {
            if (!isEmpty(call.covers[q])) {
                // The order is the quad's index in the whole frame. Covers run parallel to
                // vertices, so a glow quad can be hidden but hides nothing itself.
                covers_.push_back(Cover{quads + q, call.covers[q]});
            }
        }
        quads += call.vertices.size() / 4 + call.glow.size() / 4;
    }
    return quads;
}

// Points off the surface go to the nearest edge cell. Covers and centres are clamped alike, so a
// cover that holds a centre is still listed in that centre's cell.
void HiddenQuads::cellOf(const float x, const float y, int& column, int& row) const {
    column = std::clamp(static_cast<int>(std::floor(x / kCell)), 0, columns_ - 1);
    row = std::clamp(static_cast<int>(std::floor(y / kCell)), 0, rows_ - 1);
}

// Counts the covers per cell, then turns the counts into offsets: counts of 2, 0 and 1 give start_
// 0, 2, 2, 3. A cell's covers are the entries of listed_ from start_[cell] up to start_[cell + 1].
void HiddenQuads::buildGrid() {
    start_.assign(static_cast<size_t>(columns_ * rows_) + 1, 0);
    const auto eachCell = [this](const Box& box, const auto& visit) {
        int c0 = 0;
        int r0 = 0;
        int c1 = 0;
        int r1 = 0;
        cellOf(box.left, box.bottom, c0, r0);
        cellOf(box.right, box.top, c1, r1);
        for (int r = r0; r <= r1; ++r) {
            for (int c = c0; c <= c1; ++c) {
                visit(static_cast<size_t>(r * columns_ + c));
            }
        }
    };
    for (const Cover& cover : covers_) {
        eachCell(cover.box, [this](const size_t cell) { ++start_[cell + 1]; });
    }
    for (size_t cell = 1; cell < start_.size(); ++cell) {
        start_[cell] += start_[cell - 1];
    }
    listed_.resize(start_.back());
    // Write positions are advanced in a copy, because markHidden still needs start_ as the cell
    // bounds.
    filled_.assign(start_.begin(), start_.end() - 1);
    for (size_t i = 0; i < covers_.size(); ++i) {
        eachCell(covers_[i].box, [this, i](const size_t cell) { listed_[filled_[cell]++] = i; });
    }
}

size_t HiddenQuads::cellIndex(const Box& box) const {
    int column = 0;
    int row = 0;
    cellOf((box.left + box.right) / 2, (box.bottom + box.top) / 2, column, row);
    return static_cast<size_t>(row * columns_ + column);
}

size_t HiddenQuads::markHidden(const std::vector<DrawCall>& frame) {
    size_t dropped = 0;
    size_t order = 0;
    const auto look = [&](const std::vector<BatchVertex>& vertices) {
        for (size_t q = 0; q + 4 <= vertices.size(); q += 4, ++order) {
            const BatchVertex* c = &vertices[q];
            // With any other w the x and y are not yet final positions and can't be compared with
            // a cover, so the quad is kept.
            if (c[0].w != 1 || c[1].w != 1 || c[2].w != 1 || c[3].w != 1) {
                continue;
            }
            const Box box = boxOf(c);
            const size_t cell = cellIndex(box);
            for (size_t i = start_[cell]; i < start_[cell + 1]; ++i) {
                const Cover& cover = covers_[listed_[i]];
                // Only a later quad paints over this one. A cover whose own quad is hidden still
                // counts, since the still later cover around that quad encloses this one too.
                if (cover.order > order && inside(box, cover.box)) {
                    hidden_[order] = 1;
                    ++dropped;
                    break;
                }
            }
        }
    };
    for (const DrawCall& call : frame) {
        look(call.vertices);
        look(call.glow);
    }
    return dropped;
}

long HiddenQuads::compact(std::vector<DrawCall>& frame) {
    long calls = 0;
    size_t order = 0;
    const auto keep = [&](std::vector<BatchVertex>& vertices, std::vector<Box>* boxes) {
        size_t kept = 0;
        const size_t n = vertices.size() / 4;
        // Moves the kept quads forward in place. Boxes, when given, must hold one entry per quad,
        // and order advances for dropped quads too, to stay in step with hidden_.
        for (size_t q = 0; q < n; ++q, ++order) {
            if (hidden_[order]) {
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
    for (DrawCall& call : frame) {
        // Each run keeps its place and counts only what is left of it.
        const size_t base = order;
        size_t first = 0;
        runs_.clear();
        for (const Run& run : call.runs) {
            size_t count = 0;
            for (size_t q = run.first; q < run.first + run.count; ++q) {
                // Run positions are relative to the call's vertices, hence base. This must happen
                // before keep, which moves order past them.
                count += hidden_[base + q] ? 0 : 1;
            }
            if (count > 0) {
                runs_.push_back(Run{first, count, run.nearest});
                first += count;
            }
        }
        calls += static_cast<long>(call.runs.size() - runs_.size());
        call.runs.swap(runs_);
        keep(call.vertices, &call.covers);
        const bool hadGlow = !call.glow.empty();
        keep(call.glow, nullptr);
        calls += hadGlow && call.glow.empty() ? 1 : 0;
    }
    return calls;
}

// Gives the box, after the matrix m, in which the image surely draws opaque texels, or kNoBox if
// none can be told. Only scaling, mirroring and moving are accepted: under a rotation or
// perspective the area would not stay an upright rectangle.
Box HiddenQuads::coverOf(const TextureGL& image, const float* corner, const float* unit, const float* m) {
    const TexelRect& area = image.getOpaqueArea();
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
    const float texelsW = static_cast<float>(image.getWidth());
    const float texelsH = static_cast<float>(image.getHeight());
    // Half a texel is taken off each side, because linear filtering nearer the edge mixes in
    // texels from outside the area. An area one texel wide therefore leaves nothing.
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
    // Maps a texture coordinate to its place along the quad, then through the matrix. For a fully
    // opaque image 64 texels wide, drawn unflipped at x = 100 with width 128 and an identity
    // matrix, the cover runs from 101 to 227. A flip or a negative scale swaps the ends, which is
    // why they are sorted below.
    const auto screenX = [&](const float u) { return m[0] * (x + w * (u - u0) / (u1 - u0)) + m[12]; };
    const auto screenY = [&](const float v) { return m[5] * (y + h * (v - v0) / (v3 - v0)) + m[13]; };
    const float xa = screenX(left);
    const float xb = screenX(right);
    const float ya = screenY(top);
    const float yb = screenY(bottom);
    return Box{std::min(xa, xb), std::min(ya, yb), std::max(xa, xb), std::max(ya, yb)};
}

}  // namespace graphics
