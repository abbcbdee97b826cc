#include "engine/GLView.h"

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

Touch GLView::toDesign(int id, float pixelX, float pixelY) const {
    const Size design = getVisibleSize();
    const float scaleX = frameSize_.width > 0 ? design.width / frameSize_.width : 1.0f;
    const float scaleY = frameSize_.height > 0 ? design.height / frameSize_.height : 1.0f;
    return Touch{id, pixelX * scaleX, (frameSize_.height - pixelY) * scaleY};
}

}  // namespace engine
