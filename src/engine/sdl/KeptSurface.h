// What the window draws into: a framebuffer the size of its surface that keeps its pixels between frames,
// as the offscreen surface does, shown with one blit per frame. A window's own back buffer is undefined
// once swapped, so without it every changed frame is drawn whole; with it a frame draws only what changed.
#pragma once

namespace engine {

class KeptSurface {
public:
    KeptSurface() = default;
    ~KeptSurface();
    KeptSurface(const KeptSurface&) = delete;
    KeptSurface& operator=(const KeptSurface&) = delete;

    // Makes (or remakes, at a new size) the framebuffer, cleared to black, and binds it for drawing. False
    // when the GL cannot have one: the window then draws to its own buffer, whole frames, as before.
    bool resize(int width, int height);
    bool valid() const { return framebuffer_ != 0; }

    // Copies the kept picture to the window's buffer, which the caller then swaps; the framebuffer stays
    // bound for the next frame's drawing.
    void present() const;

    // Frees the GL names; the context must still be current.
    void release();

private:
    unsigned framebuffer_ = 0;
    unsigned texture_ = 0;
    int width_ = 0;
    int height_ = 0;
};

}  // namespace engine
