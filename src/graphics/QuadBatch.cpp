#include "graphics/QuadBatch.h"

#include <GLES2/gl2.h>

#include <array>

#include "graphics/GLShader.h"

namespace graphics {

namespace {

// Software GL pays a few microseconds for every draw call whatever its size, and a busy screen draws about
// a thousand sprites from one atlas page. So consecutive textured quads with the same texture and blend mode
// are gathered, their corners already through the world matrix, and drawn in one call with the camera alone
// as the shader's matrix. Painter's order holds inside a call, so the pixels do not change.
constexpr size_t kBatchQuads = QuadBatch::kBatchQuads;
static_assert(kBatchQuads * 4 <= 65536, "the corners of a batch are numbered in 16 bits");

// The triangles 0-1-2 and 0-2-3 of every quad, the same split as the fan of its four corners: each corner
// goes through the vertex stage once, not twice as with six corners a quad.
constexpr std::array<unsigned short, kBatchQuads * 6> makeQuadIndices() {
    std::array<unsigned short, kBatchQuads* 6> all = {};
    constexpr unsigned short kCorners[6] = {0, 1, 2, 0, 2, 3};
    for (size_t q = 0; q < kBatchQuads; ++q) {
        for (size_t i = 0; i < 6; ++i) {
            all[q * 6 + i] = static_cast<unsigned short>(q * 4 + kCorners[i]);
        }
    }
    return all;
}

constexpr std::array<unsigned short, kBatchQuads* 6> kQuadIndices = makeQuadIndices();

// A batch whose quads are not all texel-exact gets nearest filtering for those that are, where that costs
// few calls: they keep their places in runs of their own, and the other quads go to one call after the
// batch when no quad that stays after them shares a pixel with them (the order of what reaches each pixel
// is then the order of the draws), or stay where they are as runs between. Exact quads of less than this
// many pixels in all are not worth a call.
constexpr float kSplitArea = 64.0f * 64.0f;
constexpr size_t kMostRuns = 3;
constexpr size_t kMostStayers = 512;

}  // namespace

QuadBatch::Ready QuadBatch::ready(const bool texelFilter) {
    const bool glowNearest = texelFilter && glowExact_;
    if (!texelFilter || texelExact_ || !splitRuns()) {
        runs_.assign(1, Run{0, vertices_.size() / 4, texelFilter && texelExact_});
        return Ready{vertices_, covers_, runs_, glowNearest};
    }
    return Ready{ordered_, orderedCovers_, runs_, glowNearest};
}

void QuadBatch::clear() {
    vertices_.clear();
    boxes_.clear();
    exact_.clear();
    covers_.clear();
    glow_.clear();
    glowBoxes_.clear();
}

bool QuadBatch::splitRuns() {
    const size_t n = vertices_.size() / 4;
    if (boxes_.size() != n || exact_.size() != n || covers_.size() != n) {
        return false;
    }
    float exactArea = 0.0f;
    for (size_t q = 0; q < n; ++q) {
        if (exact_[q]) {
            const Box& b = boxes_[q];
            exactArea += (b.right - b.left) * (b.top - b.bottom);
        }
    }
    if (exactArea < kSplitArea) {
        return false;
    }
    // From the last quad back: what stays in place, and whether each other quad may go after the batch.
    moves_.assign(n, 0);
    stayers_.clear();
    for (size_t q = n; q-- > 0;) {
        const Box& box = boxes_[q];
        bool stays = exact_[q] != 0;
        for (size_t k = 0; !stays && k < stayers_.size(); ++k) {
            stays = overlap(stayers_[k], box);
        }
        if (stays) {
            stayers_.push_back(box);
            if (stayers_.size() > kMostStayers) {
                return false;
            }
        } else {
            moves_[q] = 1;
        }
    }
    runs_.clear();
    ordered_.clear();
    orderedCovers_.clear();
    const auto append = [this](const size_t q) {
        ordered_.insert(ordered_.end(), vertices_.begin() + static_cast<std::ptrdiff_t>(q * 4),
                        vertices_.begin() + static_cast<std::ptrdiff_t>(q * 4 + 4));
        orderedCovers_.push_back(covers_[q]);
    };
    for (size_t q = 0; q < n; ++q) {
        if (moves_[q]) {
            continue;
        }
        const bool nearest = exact_[q] != 0;
        if (runs_.empty() || runs_.back().nearest != nearest) {
            if (runs_.size() == kMostRuns) {
                return false;
            }
            runs_.push_back(Run{ordered_.size() / 4, 0, nearest});
        }
        ++runs_.back().count;
        append(q);
    }
    const size_t moved = n - ordered_.size() / 4;
    if (moved > 0) {
        if (runs_.size() == kMostRuns) {
            return false;
        }
        runs_.push_back(Run{ordered_.size() / 4, moved, false});
        for (size_t q = 0; q < n; ++q) {
            if (moves_[q]) {
                append(q);
            }
        }
    }
    return true;
}

void QuadBatch::setBlend(const int mode) {
    glEnable(GL_BLEND);
    if (mode == kBlendAlpha) {
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    } else if (mode == kBlendAdd) {
        glBlendFunc(GL_SRC_ALPHA, GL_ONE);
    }
}

long QuadBatch::drawRuns(const DrawTarget& target, const std::vector<BatchVertex>& vertices,
                         const std::vector<Run>& runs, const int blend, const bool solid) {
    const BatchVertex* v = vertices.data();
    const int stride = static_cast<int>(sizeof(BatchVertex));
    target.program->positionVertexAttrib(4, stride, &v->x);
    target.program->coordVertexAttrib(2, stride, &v->u);
    target.program->colorVertexAttrib(4, stride, &v->r);
    setBlend(blend);
    if (solid) {
        glDisable(GL_BLEND);
    }
    for (const Run& run : runs) {
        if (run.nearest) {
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        }
        glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(run.count * 6), GL_UNSIGNED_SHORT,
                       kQuadIndices.data() + run.first * 6);
        if (run.nearest) {
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        }
    }
    glDisable(GL_BLEND);
    return static_cast<long>(runs.size());
}

long QuadBatch::drawRange(const DrawTarget& target, const std::vector<DrawCall>& calls, const size_t from,
                          const size_t to, std::vector<Run>& clipped) {
    long draws = 0;
    size_t base = 0;
    for (const DrawCall& call : calls) {
        const size_t quads = call.vertices.size() / 4;
        const size_t glowQuads = call.glow.size() / 4;
        const size_t end = base + quads + glowQuads;
        if (end > from && base < to) {
            target.program->use();
            target.program->PMWUniformMatrix(target.camera);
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
                draws += drawRuns(target, call.vertices, clipped, call.blend, call.solid);
            }
            const size_t glowFirst = std::max(base + quads, from);
            const size_t glowLast = std::min(end, to);
            if (glowFirst < glowLast) {
                draws += drawRuns(target, call.glow,
                                  {Run{glowFirst - base - quads, glowLast - glowFirst, call.glowNearest}},
                                  kBlendAdd, false);
            }
        }
        base = end;
    }
    return draws;
}

}  // namespace graphics
