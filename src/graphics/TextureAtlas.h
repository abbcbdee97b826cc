// Shared texture pages that hold many small images side by side, so that a frame drawing different small
// images (blocks, fragments, digits) keeps one texture bound. Used by TextureGL; GraphicsGL only sees the
// page's GL name and the image's texture coordinates.
#pragma once

struct AtlasPage;

// Where one image lies in a page: its cell (the image and its border) in page texels, and the texture
// coordinates of the image itself, v = 0 at its top row. The page keeps the address of the slot it filled
// and moves its coordinates when its texture grows, so a slot stays where add() was given it until
// release().
struct AtlasSlot {
    AtlasPage* page = nullptr;
    unsigned int texture = 0;
    int cellX = 0;
    int cellY = 0;
    int cellW = 0;
    int cellH = 0;
    int width = 0;
    int height = 0;
    float u0 = 0.0f;
    float v0 = 0.0f;
    float u1 = 1.0f;
    float v1 = 1.0f;
};

// Pages belong to the GL context they were made in, told apart by engine::GLView::generation(): a page of
// an earlier context is never written or handed out again, and its GL name is never deleted in a later one
// (where the same name may be another texture). A context that is lost and given back blank keeps its
// pages' layout: forgetContext() drops their GL names, images are still placed while the renderer has no
// context (GraphicsGL::isContextLost), and remakePages() then refill() put the texels back where they were.
class TextureAtlas {
public:
    // Images up to this size on both sides share pages: every picture of the game, backgrounds and panels
    // too, as well as the font's glyphs, so that a screen's pictures, text and filled rectangles come from
    // one page and a frame is a handful of draw calls whatever it shows. Half a page, so that one picture
    // never takes a page for itself alone.
    static constexpr int kMaxSide = 2044;
    // Pages are laid out as squares of this side (unless the GL allows less), but their textures hold only
    // the part in use: they start at kFirstTexels a side and double, keeping every cell where it was, as
    // images arrive. A texture made whole at once would be 64 MiB for a few MiB of pictures, all of it
    // written by the driver before the first frame.
    static constexpr int kPageSide = 4096;
    static constexpr int kFirstTexels = 128;
    // With the renderer's shared pages switched off (GraphicsGL::Tuning), only images up to this size share
    // pages of this side: for comparing with the renderer as it was.
    static constexpr int kPlainMaxSide = 128;
    static constexpr int kPlainPageSide = 1024;
    // A page narrower than this is not worth making.
    static constexpr int kMinPageSide = 128;
    // Each image's edge texels are repeated this far around it: linear filtering reaches at most half a
    // texel past the edge, whatever the scale, so a neighbour never bleeds in.
    static constexpr int kBorder = 2;

    static int maxSide();
    static bool fits(int width, int height) {
        return width > 0 && height > 0 && width <= maxSide() && height <= maxSide();
    }

    // Copies a width x height image (tight rows, top row first; RGBA, or RGB stored opaque) with its border
    // into a page of the current GL context, making one when none has room. False, with `slot` untouched,
    // when no page can be had.
    static bool add(const unsigned char* pixels, int width, int height, bool hasAlpha, AtlasSlot& slot);

    // Makes the current context's first page now, when it has none, so that the first picture of the game
    // does not pay for allocating it inside a frame; its texture holds at least width x height texels (as
    // rounded up when it grows), so that pictures known to come soon do not grow it one after another.
    // False when no page can be had.
    static bool prepare(int width = kFirstTexels, int height = kFirstTexels);

    // Gives the cell back for a later image; a page whose last image goes is deleted with its texture.
    static void release(const AtlasSlot& slot);

    // Pages of the current context that hold at least one image.
    static int pageCount();
    // The texels of the current context's pages' textures, all together: what the GL keeps for them.
    static long texelCount();

    // The GL names of every page are gone with the context that held them.
    static void forgetContext();
    // A texture of its last size for every page of the current context, with its white texel; the images'
    // texels come back through refill(). False when the GL gives no texture for some page.
    static bool remakePages();
    // Uploads the image of `slot` into its cell again, as add() did (the same pixels, width and height),
    // and gives the slot the page's GL name.
    static void refill(AtlasSlot& slot, const unsigned char* pixels, int width, int height, bool hasAlpha);

    // Every page holds one white texel inside a white border, so that a filled rectangle can be drawn as a
    // textured quad of the page in use: colour x 1.0 is the colour, bit for bit. Gives the page to sample
    // (`preferred` when that is a page of the current context, else the first) and the texel's centre;
    // false when the context has no page.
    static bool whiteTexel(unsigned int preferred, unsigned int& texture, float& u, float& v);
};
