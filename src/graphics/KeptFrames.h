// The frame-reuse room: a frame's calls are kept and compared with those of the frame on show. A frame that
// draws the same is not drawn; one that differs is drawn within a scissor around what changed (on a surface
// that keeps its pixels), without the quads hidden under opaque ones, and from a kept picture of the leading
// quads it shares with the frames before. Every shortcut leaves the pixels a whole redraw would give.
#pragma once

#include <cstddef>
#include <utility>
#include <vector>

#include "graphics/FrameDamage.h"
#include "graphics/FrameReuse.h"
#include "graphics/HiddenQuads.h"
#include "graphics/Underlay.h"

namespace graphics {

class KeptFrames final : public FrameReuse {
public:
    void begin(bool mayReuse, bool keepsPixels) override;
    bool keeping() const override { return keeping_; }
    void keep(DrawCall&& call) override { frame_.push_back(std::move(call)); }
    bool keepClear() override;
    void drawKept(const DrawTarget& target) override;
    void dropKept() override;
    void surfaceTouched() override { shownValid_ = false; }
    void texturesChanged() override;
    bool end(const DrawTarget& target, const RendererTuning& tuning, bool (*designIsSurface)(),
             long& droppedCalls) override;
    void endLost() override;
    void dropPictures() override;
    void forgetContext() override;
    void contextMade() override { blitting_.check(); }
    long lastRedrawArea() const override { return lastRedrawArea_; }
    long hiddenQuadCount() const override { return hiddenQuadCount_; }
    bool blitsPictures(const bool blit) const override { return blitting_.available && blit; }

private:
    // The picture this frame starts from, if any, with where the quads drawn over it start (`restFrom_`)
    // and those among its own to be drawn after it (`extras_`).
    const Underlay* chooseUnderlay(const DrawTarget& target, bool blit);
    // Whether `u`, holding as many leading quads as the frame starts with a few of them changed, could be
    // drawn again around those alone and so be started from.
    bool bringUpToDate(Underlay& u, const DrawTarget& target, bool blit);
    // Draws the kept frame over `under`, or whole; inside the scissor `box` when `partial`.
    void drawFrame(const DrawTarget& target, const Underlay* under, bool partial, const int* box);
    // In a frame that draws nothing, over the frame on show that starts with the main picture: its base
    // picture, once for each main picture, unless the one there already holds the same quads.
    void prepareBase(const DrawTarget& target, bool blit);

    // Batches are being kept this frame, not drawn.
    bool keeping_ = false;
    bool keepsPixels_ = false;
    std::vector<DrawCall> frame_;
    // The frame began with a clear, kept to be drawn first.
    bool cleared_ = false;
    // The calls of the frame on show; valid only while nothing else has reached the GL since.
    std::vector<DrawCall> shown_;
    bool shownCleared_ = false;
    bool shownValid_ = false;

    // The leading quads shared by the frames on show, in a picture of their own.
    Underlay under_;
    // The leading quads of `under_` up to its last large one (the backdrop and panels a screen is laid out
    // with), kept apart when small quads follow them: when those change all at once, the frame starts from
    // this picture instead of drawing the large ones again. It is drawn in a frame that draws nothing, off
    // the frames that draw.
    Underlay base_;
    Blitting blitting_;
    HiddenQuads hidden_;
    FrameDamage damage_;

    long lastRedrawArea_ = 0;
    long hiddenQuadCount_ = 0;

    // Scratch space of end().
    std::vector<QuadRef> shownQuads_;
    std::vector<QuadRef> nextQuads_;
    std::vector<size_t> extras_;
    size_t restFrom_ = 0;
    std::vector<DrawCall> apart_;
    std::vector<Run> clipped_;
    const std::vector<DrawCall> none_;
};

}  // namespace graphics
