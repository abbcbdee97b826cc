// A kept picture of the frame-reuse room: the leading quads that several frames in a row share, drawn once
// into a texture the size of the surface behind a framebuffer object. A frame that starts with them copies
// the picture, one texel on one pixel with blending off (or blits it), and draws only the rest. The copy
// holds exactly the pixels those quads leave, so the frame's pixels stay what they are.
#pragma once

#include <cstddef>
#include <vector>

#include "graphics/DrawCall.h"
#include "graphics/FrameDamage.h"

namespace graphics {

// What this context offers for copying a picture onto the surface.
struct Blitting {
    // glBlitFramebuffer (OpenGL ES 3) onto the surface bound when asked: the context's own, or a framebuffer
    // object the host draws into, either of one sample and 8 bits a channel.
    bool available = false;
    // The surface is the context's own, whose rows are stored top first: a picture drawn upside down
    // reaches it as a copy of rows. A framebuffer object stores its rows as a picture drawn upright does.
    bool surfaceTopFirst = true;
    // The pixel order the surface reads back in, and so most likely stores: a copy in the same order is
    // a copy of bytes. Set by check().
    unsigned int format = 0;

    // Asked once for each context, before it draws.
    void check();
};

struct Underlay {
    unsigned int texture = 0;
    unsigned int framebuffer = 0;
    // Made for a blit, in the surface's pixel order, where the context blits: a software renderer then
    // copies it onto the surface row by row instead of drawing it as a quad.
    bool blits = false;
    // Drawn upside down, for a surface whose rows are stored top first (a window's own): its picture then
    // lies in memory as the surface's does. Its pixels are those the surface gets, since the surface itself
    // is drawn upside down underneath.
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
    void list(std::vector<QuadRef>& out) const;
    bool holds(size_t mine, const QuadRef& quad) const;
    // Whether `quads` start with the quads it holds.
    bool heldBy(const std::vector<QuadRef>& quads, bool frameCleared) const;
    // Whether `quads` hold its quads in order with others among them (`extras`) that share no pixel with
    // any of its quads after them: those can be drawn after it, leaving every pixel as it is. `end` is
    // where its last quad is in `quads`.
    bool heldAmong(const std::vector<QuadRef>& quads, bool frameCleared, std::vector<size_t>& extras,
                   size_t& end) const;

    // Draws the first `count` quads of `frame` (listed in `quads`, after its clear when `frameCleared`) into
    // the picture; false when no framebuffer object of the surface's size can be had. A picture that still
    // holds other quads is drawn again only where they differ from these, as the surface is; `onlyInPart`
    // makes it give up, drawing nothing, when that would be more than half the surface. With `blit`, a new
    // picture is drawn upside down for a blit where `blitting` has one.
    bool build(const DrawTarget& target, const std::vector<DrawCall>& frame,
               const std::vector<QuadRef>& quads, size_t count, bool frameCleared, const Blitting& blitting,
               bool blit, bool onlyInPart = false);
    // The picture onto the surface: blitted where it can be, else drawn as a quad with the texture program
    // (inside the scissor `box`, left, bottom, right, top, when `scissored`).
    void draw(const DrawTarget& target, bool scissored, const int* box) const;
    // Deletes its GL objects and forgets it.
    void drop();

private:
    // A texture of w x h behind a framebuffer object, made for a blit where `blit`, bound as the framebuffer;
    // false when none can be had. `previous` is the framebuffer to go back to.
    bool bind(int width, int height, int previous, const Blitting& blitting, bool blit);
    void hold(const std::vector<QuadRef>& quads, size_t n, bool frameCleared);
    bool blitOnto(bool scissored, const int* box) const;

    // Scratch space of build().
    std::vector<QuadRef> held_;
    std::vector<QuadRef> wanted_;
    std::vector<Run> clipped_;
    FrameDamage damage_;
};

// How many leading quads of the first `count` go into the base picture: up to the last one that covers a
// quarter of the surface, when quads follow it and those before it cover the surface more than once; 0
// for no base.
size_t basePrefix(const std::vector<QuadRef>& quads, size_t count, int w, int h);

// The quads `which` of `quads`, in that order, as calls of their own: consecutive ones drawn the same way
// share a call.
void gatherQuads(const std::vector<QuadRef>& quads, const std::vector<size_t>& which,
                 std::vector<DrawCall>& calls);

}  // namespace graphics
