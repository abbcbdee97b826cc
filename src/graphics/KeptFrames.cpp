#include "graphics/KeptFrames.h"

#include <GLES2/gl2.h>

#include <algorithm>
#include <cstdint>

#include "graphics/QuadBatch.h"

namespace graphics {

namespace {

void clearToBlack() {
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
}

// Whether a call drawn with blending off has a quad that lies flat and upright over the whole surface: it
// then replaces every pixel the clear before it would set, and that clear can go.
bool coversSurface(const DrawCall& call, const int w, const int h) {
    if (!call.solid) {
        return false;
    }
    for (size_t q = 0; q + 4 <= call.vertices.size(); q += 4) {
        const BatchVertex* c = &call.vertices[q];
        const bool flat = c[0].w == 1 && c[1].w == 1 && c[2].w == 1 && c[3].w == 1;
        const bool upright = c[0].y == c[1].y && c[1].x == c[2].x && c[2].y == c[3].y && c[3].x == c[0].x;
        if (flat && upright && std::min(c[0].x, c[2].x) <= 0 && std::min(c[0].y, c[2].y) <= 0 &&
            std::max(c[0].x, c[2].x) >= static_cast<float>(w) &&
            std::max(c[0].y, c[2].y) >= static_cast<float>(h)) {
            return true;
        }
    }
    return false;
}

// A picture is worth starting from once its quads cover more than the surface: copying it costs one
// surface of pixels.
constexpr float kWorthAPicture = 1.25f;

}  // namespace

void KeptFrames::begin(const bool mayReuse, const bool keepsPixels) {
    frame_.clear();
    keeping_ = mayReuse;
    keepsPixels_ = mayReuse && keepsPixels;
    cleared_ = false;
}

bool KeptFrames::keepClear() {
    if (keeping_ && frame_.empty()) {
        cleared_ = true;
        return true;
    }
    return false;
}

void KeptFrames::drawKept(const DrawTarget& target) {
    if (!keeping_) {
        return;
    }
    keeping_ = false;
    if (cleared_ && !(!frame_.empty() && coversSurface(frame_.front(), target.w, target.h))) {
        clearToBlack();
    }
    // They were counted when kept.
    QuadBatch::drawRange(target, frame_, 0, SIZE_MAX, clipped_);
}

void KeptFrames::dropKept() {
    if (!keeping_) {
        return;
    }
    keeping_ = false;
    frame_.clear();
}

void KeptFrames::texturesChanged() {
    shownValid_ = false;
    under_.valid = false;
    under_.lastShared = 0;
    base_.valid = false;
}

void KeptFrames::endLost() {
    frame_.clear();
    keeping_ = false;
    shownValid_ = false;
    lastRedrawArea_ = 0;
}

void KeptFrames::dropPictures() {
    under_.drop();
    base_.drop();
}

void KeptFrames::forgetContext() {
    keeping_ = false;
    keepsPixels_ = false;
    frame_.clear();
    cleared_ = false;
    shown_.clear();
    shownCleared_ = false;
    shownValid_ = false;
    under_ = Underlay();
    base_ = Underlay();
    blitting_ = Blitting();
}

bool KeptFrames::end(const DrawTarget& target, const RendererTuning& tuning, bool (*designIsSurface)(),
                     long& droppedCalls) {
    droppedCalls = 0;
    const long surface = static_cast<long>(target.w) * target.h;
    if (!keeping_) {
        // Drawn as it went, or with something beside the batches: not a frame to compare the next with.
        shownValid_ = false;
        lastRedrawArea_ = surface;
        return true;
    }
    if (tuning.dropHidden) {
        hiddenQuadCount_ += static_cast<long>(hidden_.drop(frame_, target.w, target.h, droppedCalls));
    }
    const bool comparable = shownValid_ && cleared_ == shownCleared_;
    if (comparable && frame_ == shown_) {
        keeping_ = false;
        lastRedrawArea_ = 0;
        if (tuning.partialRedraw && designIsSurface() && cleared_) {
            prepareBase(target, tuning.blitPictures);
        }
        return false;
    }
    const bool shortcuts = tuning.partialRedraw && designIsSurface();
    if (shortcuts) {
        listQuads(frame_, nextQuads_);
        // Pointers into the frame on show itself, not into a copy of it.
        listQuads(comparable ? shown_ : none_, shownQuads_);
    }
    int box[4] = {};
    const bool partial = shortcuts && keepsPixels_ && comparable &&
                         damage_.find(shownQuads_, nextQuads_, target.w, target.h, box);
    // Only over a clear: pixels the leading quads leave uncovered are then black in the copy as on the
    // surface.
    const Underlay* under = nullptr;
    extras_.clear();
    if (shortcuts && cleared_) {
        under = chooseUnderlay(target, tuning.blitPictures);
    }
    lastRedrawArea_ = surface;
    if (partial) {
        glEnable(GL_SCISSOR_TEST);
        glScissor(box[0], box[1], box[2] - box[0], box[3] - box[1]);
        lastRedrawArea_ = static_cast<long>(box[2] - box[0]) * (box[3] - box[1]);
    }
    drawFrame(target, under, partial, box);
    if (partial) {
        glDisable(GL_SCISSOR_TEST);
    }
    shown_.swap(frame_);
    shownCleared_ = cleared_;
    shownValid_ = true;
    return true;
}

bool KeptFrames::bringUpToDate(Underlay& u, const DrawTarget& target, const bool blit) {
    const float surface = static_cast<float>(target.w) * static_cast<float>(target.h);
    return u.valid && nextQuads_.size() >= u.count() &&
           coveredArea(nextQuads_, u.count(), target.w, target.h) >= kWorthAPicture * surface &&
           u.build(target, frame_, nextQuads_, u.count(), cleared_, blitting_, blit, true);
}

const Underlay* KeptFrames::chooseUnderlay(const DrawTarget& target, const bool blit) {
    restFrom_ = 0;
    extras_.clear();
    const float surface = static_cast<float>(target.w) * static_cast<float>(target.h);
    const size_t shared = sharedPrefix(shownQuads_, nextQuads_);
    const size_t stable = std::min(shared, under_.lastShared);
    under_.lastShared = shared;
    if (under_.heldBy(nextQuads_, cleared_)) {
        return &under_;
    }
    if (under_.heldAmong(nextQuads_, cleared_, extras_, restFrom_)) {
        // New quads among the held ones, drawn after the picture since they share no pixel with what the
        // picture holds after them.
        return &under_;
    }
    if (base_.heldBy(nextQuads_, cleared_)) {
        return &base_;
    }
    if (bringUpToDate(under_, target, blit)) {
        // A few of the held quads changed in a small area: the picture is drawn again there.
        return &under_;
    }
    if (stable > 0 && coveredArea(nextQuads_, stable, target.w, target.h) >= kWorthAPicture * surface &&
        under_.build(target, frame_, nextQuads_, stable, cleared_, blitting_, blit)) {
        return &under_;
    }
    if (bringUpToDate(base_, target, blit)) {
        // Both the small quads and a few large ones changed: the base picture, which holds the large ones,
        // is drawn again where they did.
        return &base_;
    }
    return nullptr;
}

void KeptFrames::drawFrame(const DrawTarget& target, const Underlay* under, const bool partial,
                           const int* box) {
    if (!under) {
        drawKept(target);
        return;
    }
    keeping_ = false;
    under->draw(target, partial, box);
    if (extras_.empty()) {
        restFrom_ = under->count();
    } else {
        gatherQuads(nextQuads_, extras_, apart_);
        QuadBatch::drawRange(target, apart_, 0, SIZE_MAX, clipped_);
    }
    // The calls the picture stands for were counted when kept.
    QuadBatch::drawRange(target, frame_, restFrom_, SIZE_MAX, clipped_);
}

void KeptFrames::prepareBase(const DrawTarget& target, const bool blit) {
    Underlay& u = under_;
    if (!u.valid || u.baseChecked || u.cleared != cleared_) {
        return;
    }
    u.baseChecked = true;
    listQuads(shown_, shownQuads_);
    if (!u.heldBy(shownQuads_, cleared_)) {
        return;
    }
    const size_t split = basePrefix(shownQuads_, u.count(), target.w, target.h);
    if (split == 0 || (base_.count() == split && base_.heldBy(shownQuads_, cleared_))) {
        return;
    }
    base_.valid = false;
    base_.build(target, shown_, shownQuads_, split, cleared_, blitting_, blit);
}

}  // namespace graphics
