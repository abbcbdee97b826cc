// The frame-reuse room as GraphicsGL sees it: between begin and end the flushed calls are handed over
// instead of drawn, and end puts on the surface what drawing every call as it came would have put there
// (or says that the frame on show already is that). KeptFrames is the room; the facade owns one.
#pragma once

#include "graphics/DrawCall.h"
#include "graphics/RendererTuning.h"

namespace graphics {

class FrameReuse {
public:
    virtual ~FrameReuse() = default;

    // `mayReuse`: the caller can keep showing the last frame; `keepsPixels`: the surface holds every pixel
    // of the frame on show, so a frame may be drawn again where it differs only.
    virtual void begin(bool mayReuse, bool keepsPixels) = 0;
    // Whether flushed calls go to keep() rather than to the GL.
    virtual bool keeping() const = 0;
    virtual void keep(DrawCall&& call) = 0;
    // The frame's opening clear, kept when nothing is kept yet: true; false when it must reach the GL now.
    virtual bool keepClear() = 0;
    // Draws what is kept and stops keeping for the rest of the frame.
    virtual void drawKept(const DrawTarget& target) = 0;
    // As drawKept, in a lost context: what is kept is forgotten.
    virtual void dropKept() = 0;
    // Something other than kept calls reached the surface: it no longer holds just the frame on show.
    virtual void surfaceTouched() = 0;
    // Texels, texture names or the camera changed: nothing drawn before matches what a call draws now.
    virtual void texturesChanged() = 0;
    // Ends the frame: draws it, whole or in part, and says true, or draws nothing and says false. Gives in
    // `droppedCalls` the GL draws of quads it left out (counted when kept). `designIsSurface` says whether
    // design units are surface pixels; asked only where a shortcut needs it.
    virtual bool end(const DrawTarget& target, const RendererTuning& tuning, bool (*designIsSurface)(),
                     long& droppedCalls) = 0;
    // Ends a frame of a lost context: nothing reached a surface.
    virtual void endLost() = 0;

    // Deletes the kept pictures' GL objects.
    virtual void dropPictures() = 0;
    // The context is gone: every GL name held is forgotten, not deleted.
    virtual void forgetContext() = 0;
    // A context is current and about to draw: what it offers is asked now.
    virtual void contextMade() = 0;

    // Pixels of the surface the last frame drew again (all of them when drawn whole).
    virtual long lastRedrawArea() const = 0;
    // Quads left out of kept frames since start.
    virtual long hiddenQuadCount() const = 0;
    // Whether pictures made from here on reach the surface by a blit, with the blitPictures switch `blit`.
    virtual bool blitsPictures(bool blit) const = 0;
};

}  // namespace graphics
