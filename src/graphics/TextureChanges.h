// The texture classes announce here, just before texels, a texture's name or a page change on the GL; the
// renderer listens, since it may still hold quads that sample the old texels (pending in its batch, kept for
// the frame) and pictures made from them. The texture classes so know nothing of the renderer.
#pragma once

class TextureChanges {
public:
    // `seenByPending`: quads gathered and not yet drawn may sample what changes, so they go first; a fresh
    // texture or a cell that held nothing is seen by no pending quad.
    using Listener = void (*)(bool seenByPending);

    // One listener; a later call replaces it. Gives true, so that it can start a static's initialiser.
    static bool listen(Listener listener);
    static void announce(bool seenByPending);

private:
    static Listener listener_;
};
