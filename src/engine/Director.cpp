/*
 * Holds the running scene and drives it: a frame visits its node tree and then empties the
 * autorelease pool, and touches go to the layers found by walking that tree. While animation is
 * off or no scene is set, the scene is neither drawn nor touched.
 */
#include "engine/Director.h"

#include "engine/GLView.h"
#include "engine/Node.h"

namespace engine {

namespace {

// Parents before children, in child order; only visible layers that asked for touches.
void collectTouchLayers(Node* node, std::vector<TouchLayer*>& out) {
    // A hidden node cuts off its whole subtree, visible children included.
    if (!node->isVisible()) {
        return;
    }
    if (TouchLayer* layer = node->asTouchLayer(); layer && layer->isTouchEnabled()) {
        out.push_back(layer);
    }
    for (Node* child : node->getChildren()) {
        collectTouchLayers(child, out);
    }
}

}  // namespace

Director* Director::getInstance() {
    static Director director;
    return &director;
}

void Director::setOpenGLView(GLView* view) {
    view_ = view;
}

Size Director::getVisibleSize() const {
    return view_ ? view_->getVisibleSize() : Size{};
}

void Director::runWithScene(Stage* scene) {
    // Retained before the old one is released, so that passing the scene already running cannot
    // destroy it in between.
    if (scene) {
        scene->retain();
    }
    if (scene_) {
        scene_->release();
    }
    scene_ = scene;
}

void Director::drawFrame() {
    if (animating_ && scene_) {
        scene_->visit();
    }
    // Drained even when nothing was drawn, so that autoreleased objects do not pile up while
    // animation is off.
    AutoreleasePool::drain();
}

void Director::dispatchTouches(TouchPhase phase, const std::vector<Touch>& touches) {
    if (!animating_ || !scene_ || touches.empty()) {
        return;
    }
    // Collected before any handler runs, so a layer that a handler enables waits for the next
    // event; each layer gets the full touch list.
    std::vector<TouchLayer*> layers;
    collectTouchLayers(scene_, layers);
    for (TouchLayer* layer : layers) {
        switch (phase) {
            case TouchPhase::Began:
                layer->touchesBegan(touches);
                break;
            case TouchPhase::Moved:
                layer->touchesMoved(touches);
                break;
            case TouchPhase::Ended:
                layer->touchesEnded(touches);
                break;
            case TouchPhase::Cancelled:
                layer->touchesCancelled(touches);
                break;
        }
    }
}

void Director::reset() {
    runWithScene(nullptr);
    AutoreleasePool::drain();
    view_ = nullptr;
    interval_ = 1.0 / 60.0;
    animating_ = true;
}

}  // namespace engine
