// The GL surface as the game sees it: its size in pixels, the design resolution stretched over it, and the
// mapping of surface pixels to design units. A backend makes the one shared view and keeps it current.
#pragma once

#include "engine/Types.h"

namespace engine {

enum class ResolutionPolicy {
    ExactFit,  // the design area covers the whole surface, stretched on each axis; no letterboxing
};

// The part of the surface the design is drawn on, in pixels with GL's origin (bottom-left).
struct Viewport {
    float x = 0;
    float y = 0;
    float width = 0;
    float height = 0;
};

class GLView {
public:
    virtual ~GLView();

    // The view the backend made; nullptr before one exists.
    static GLView* shared();
    // How many views have been made: each comes with a GL context of its own, so a GL name kept from an
    // earlier generation means nothing in the current one.
    static unsigned int generation();

    void setFrameSize(float width, float height);
    Size getFrameSize() const { return frameSize_; }

    void setDesignResolutionSize(float width, float height, ResolutionPolicy policy);
    Size getDesignResolutionSize() const { return designSize_; }
    // The design size once one is set, the frame size before.
    Size getVisibleSize() const;

    // A window the player resizes keeps the design's aspect: the design is scaled to fit and centred, with
    // bars where the aspects differ. Off (the default), the design covers the whole surface.
    void setLetterboxed(bool letterboxed) { letterboxed_ = letterboxed; }
    Viewport viewport() const;

    // A point in surface pixels (origin top-left, y down) in design units (origin bottom-left, y up).
    Touch toDesign(int id, float pixelX, float pixelY) const;

    // Shows what was drawn since the last call.
    virtual void swapBuffers() = 0;

protected:
    // Backends register their view as the shared one; it stays so until destroyed.
    GLView();

private:
    Size frameSize_;
    Size designSize_;
    bool letterboxed_ = false;
};

}  // namespace engine
