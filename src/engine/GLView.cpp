/*
 * Tracks the newest view and fits the design area into the frame. Drawing and touch input share
 * one rectangle from viewport(), so a touch lands on what is shown there. Until a design size is
 * set, design units are frame pixels.
 */
#include "engine/GLView.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {

GLView*& sharedView() {
    static GLView* view = nullptr;
    return view;
}

unsigned int& viewsMade() {
    static unsigned int count = 0;
    return count;
}

}  // namespace

GLView::GLView() {
    sharedView() = this;
    ++viewsMade();
}

GLView::~GLView() {
    // A newer view may already hold the slot, and destroying an older one must not clear it.
    if (sharedView() == this) {
        sharedView() = nullptr;
    }
}

GLView* GLView::shared() {
    return sharedView();
}

unsigned int GLView::generation() {
    return viewsMade();
}

void GLView::setFrameSize(float width, float height) {
    frameSize_ = Size{width, height};
}

void GLView::setDesignResolutionSize(float width, float height, ResolutionPolicy) {
    designSize_ = Size{width, height};
}

Size GLView::getVisibleSize() const {
    return designSize_.width > 0 && designSize_.height > 0 ? designSize_ : frameSize_;
}

Viewport GLView::viewport() const {
    const Viewport whole{0, 0, frameSize_.width, frameSize_.height};
    if (!letterboxed_ || designSize_.width <= 0 || designSize_.height <= 0 || frameSize_.width <= 0 ||
        frameSize_.height <= 0) {
        return whole;
    }
    // The smaller ratio makes both axes fit: a 480x320 design in a 1000x600 frame scales by 1.875
    // to 900x600, placed at x = 50, y = 0.
    const float scale =
        std::min(frameSize_.width / designSize_.width, frameSize_.height / designSize_.height);
    // Whole pixels, so the picture's edges are sharp and the bars on both sides differ by one at most.
    const float width = std::round(designSize_.width * scale);
    const float height = std::round(designSize_.height * scale);
    return Viewport{std::floor((frameSize_.width - width) / 2), std::floor((frameSize_.height - height) / 2),
                    width, height};
}

Touch GLView::toDesign(int id, float pixelX, float pixelY) const {
    const Size design = getVisibleSize();
    const Viewport shown = viewport();
    const float scaleX = shown.width > 0 ? design.width / shown.width : 1.0f;
    const float scaleY = shown.height > 0 ? design.height / shown.height : 1.0f;
    // The y axis is flipped before the bar is subtracted, because shown.y counts from the bottom.
    // Nothing is clamped: in that frame pixel x = 0 gives about -26.7.
    return Touch{id, (pixelX - shown.x) * scaleX, (frameSize_.height - pixelY - shown.y) * scaleY};
}

}  // namespace engine
