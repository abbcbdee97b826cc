// Hidden-quad culling for kept frames: the quads that lie wholly under a later quad's opaque texels leave
// no pixel of their own, so the frame-reuse room leaves them out before comparing and drawing the frame.
#pragma once

#include <cstddef>
#include <vector>

#include "graphics/DrawCall.h"

class TextureGL;

namespace graphics {

class HiddenQuads {
public:
    // Where on the screen a quad of `image` (corners `corner` in x, y, z triples, unit texture coordinates
    // `unit`) covers every pixel with its opaque texels: the image's opaque area, half a texel in from each
    // side so that linear filtering reads only opaque texels, through an upright world matrix `m`; kNoBox
    // otherwise. For ordinary blending with an opaque colour, where each such pixel becomes the texel's.
    static Box coverOf(const TextureGL& image, const float* corner, const float* unit, const float* m);
    // Drops from `frame` (on a w x h surface) the quads that lie wholly inside a later quad's cover: that
    // quad replaces every pixel there whatever lies under it, so the frame's pixels stay what they are.
    // Gives the number of quads dropped and in `calls` that of the GL draws that went with them.
    size_t drop(std::vector<DrawCall>& frame, int w, int h, long& calls);

private:
    struct Cover {
        size_t order;
        Box box;
    };
    // The covers of the frame's quads; gives the number of quads.
    size_t listCovers(const std::vector<DrawCall>& frame);
    // Lists each cover in the cells of a coarse grid it meets.
    void buildGrid();
    // Marks in `hidden_` the quads that lie inside a later cover; gives how many.
    size_t markHidden(const std::vector<DrawCall>& frame);
    // Leaves the marked quads out, each run keeping its place; gives the GL draws that went with them.
    long compact(std::vector<DrawCall>& frame);
    void cellOf(float x, float y, int& column, int& row) const;
    size_t cellIndex(const Box& box) const;

    std::vector<Cover> covers_;
    int columns_ = 1;
    int rows_ = 1;
    // The covers of cell c are listed_[start_[c]] .. listed_[start_[c + 1]].
    std::vector<size_t> start_;
    std::vector<size_t> listed_;
    std::vector<size_t> filled_;
    std::vector<unsigned char> hidden_;
    std::vector<Run> runs_;
};

}  // namespace graphics
