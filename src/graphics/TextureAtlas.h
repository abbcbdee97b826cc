// Shared texture pages that hold many small images side by side, so that a frame drawing different small
// images (blocks, fragments, digits) keeps one texture bound. Used by TextureGL; GraphicsGL only sees the
// page's GL name and the image's texture coordinates.
#pragma once

struct AtlasPage;

// Where one image lies in a page: its cell (the image and its border) in page texels, and the texture
// coordinates of the image itself, v = 0 at its top row.
struct AtlasSlot {
    AtlasPage* page = nullptr;
    unsigned int texture = 0;
    int cellX = 0;
    int cellY = 0;
    int cellW = 0;
    int cellH = 0;
    float u0 = 0.0f;
    float v0 = 0.0f;
    float u1 = 1.0f;
    float v1 = 1.0f;
};

// Pages belong to the GL context they were made in, told apart by engine::GLView::generation(): a page of
// an earlier context is never written or handed out again, and its GL name is never deleted in a later one
// (where the same name may be another texture).
class TextureAtlas {
public:
    // Images up to this size on both sides share pages. Everything drawn many times a frame is far smaller
    // (60 x 60 block faces, digits); the larger pictures are drawn a few times a frame at most and would
    // only fill pages.
    static constexpr int kMaxSide = 128;
    // Pages are square, this size unless the GL allows less.
    static constexpr int kPageSide = 1024;
    // Each image's edge texels are repeated this far around it: linear filtering reaches at most half a
    // texel past the edge, whatever the scale, so a neighbour never bleeds in.
    static constexpr int kBorder = 2;

    static bool fits(int width, int height) {
        return width > 0 && height > 0 && width <= kMaxSide && height <= kMaxSide;
    }

    // Copies a width x height image (tight rows, top row first; RGBA, or RGB stored opaque) with its border
    // into a page of the current GL context, making one when none has room. False, with `slot` untouched,
    // when no page can be had.
    static bool add(const unsigned char* pixels, int width, int height, bool hasAlpha, AtlasSlot& slot);

    // Gives the cell back for a later image; a page whose last image goes is deleted with its texture.
    static void release(const AtlasSlot& slot);

    // Pages of the current context that hold at least one image.
    static int pageCount();
};
