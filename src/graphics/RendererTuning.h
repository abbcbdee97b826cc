// The renderer's shortcuts, each of which leaves the picture as it is: all on unless a comparison (the
// screenshot test, the benchmarks) switches them off to see the renderer without them. GraphicsGL::Tuning
// names it for the host; the batch and the frame-reuse room read the switches that are theirs.
#pragma once

struct RendererTuning {
    // Pictures of every size and the font's glyphs share atlas pages, and filled rectangles are drawn
    // from the page's white texel, so that one call draws most of a screen.
    bool sharedPages = true;
    // Additive quads that share no pixel with the ordinary quads gathered after them are drawn in a
    // second call after those, instead of one call each way.
    bool deferGlow = true;
    // Large opaque pictures are drawn without blending, which gives the same pixels.
    bool solidPictures = true;
    // Calls whose every quad puts one texel on one pixel sample with nearest filtering.
    bool texelFilter = true;
    // On a surface that still holds the frame on show, a frame is drawn again only inside the rectangle
    // where its quads differ from that frame's (beginFrame's `keepsPixels`).
    bool partialRedraw = true;
    // A kept frame leaves out the quads that lie wholly under a later quad's opaque texels.
    bool dropHidden = true;
    // A kept picture is drawn upside down, as the window's own rows lie, and copied onto the surface
    // with a blit (OpenGL ES 3) where the context has one, instead of being drawn upright and copied as
    // a quad: a software renderer then copies it row by row.
    bool blitPictures = true;
};
