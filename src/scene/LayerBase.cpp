/*
 * Keeps a tree of layers in two owned lists, one drawn behind the layer and one in front, and
 * passes updates, drawing and touches down to them. Drawing goes back children, the layer itself,
 * then front children, at every depth; updates and touches take the front list first. Adding a
 * child hands over its ownership, and clearChild deletes both lists with everything below them.
 */
#include "scene/LayerBase.h"

#include <cmath>

namespace {

// Handlers may add children while a list is walked; the copy keeps the walk to the ones there at its start.
std::vector<LayerBase*> snapshot(const std::vector<LayerBase*>& list) {
    return list;
}

LayerBase* findIn(const std::vector<LayerBase*>& list, const int type) {
    // Depth first: a child's whole subtree is searched before its next sibling, so the first match
    // in that order wins when a type occurs twice.
    for (LayerBase* const child : list) {
        if (child->getType() == type) {
            return child;
        }
        if (LayerBase* const found = child->getChild(type)) {
            return found;
        }
    }
    return nullptr;
}

void deleteAll(std::vector<LayerBase*>& list) {
    std::vector<LayerBase*> owned;
    // The list is emptied before any child is deleted, so a destructor that looks into it finds no
    // half-deleted layers.
    owned.swap(list);
    for (LayerBase* const child : owned) {
        if (child) {
            // A child's own children are owned the same way; without this a grandchild would be lost.
            child->clearChild();
            delete child;
        }
    }
}

void drawTree(LayerBase* const layer) {
    layer->drawBackChild();
    layer->draw();
    layer->drawChild();
}

}  // namespace

void LayerBase::touchDown(float, float) {}

void LayerBase::touchUp(float, float) {}

void LayerBase::touchMove(float, float) {}

void LayerBase::addChild(LayerBase* const child) {
    if (!child) {
        return;
    }
    // The child is in the list before its init runs, so a lookup by type from there already finds
    // it.
    children.push_back(child);
    child->init();
}

void LayerBase::addBackChild(LayerBase* const child) {
    if (!child) {
        return;
    }
    backChildren.push_back(child);
    child->init();
}

LayerBase* LayerBase::getChild(const int type) {
    if (LayerBase* const found = findIn(children, type)) {
        return found;
    }
    return findIn(backChildren, type);
}

void LayerBase::clearChild() {
    deleteAll(children);
    deleteAll(backChildren);
}

void LayerBase::updataChild() {
    for (LayerBase* const child : snapshot(children)) {
        child->updata(0);
        // Runs after the child's own update, so grandchildren added in that update are still
        // reached in this pass.
        child->updataChild();
    }
    for (LayerBase* const child : snapshot(backChildren)) {
        child->updata(0);
        child->updataChild();
    }
}

void LayerBase::drawChild() {
    for (LayerBase* const child : snapshot(children)) {
        drawTree(child);
    }
}

void LayerBase::drawBackChild() {
    for (LayerBase* const child : snapshot(backChildren)) {
        drawTree(child);
    }
}

void LayerBase::touchDownChild(const float px, const float py) {
    touchChildren(&LayerBase::touchDown, px, py);
}

void LayerBase::touchUpChild(const float px, const float py) {
    touchChildren(&LayerBase::touchUp, px, py);
}

void LayerBase::touchMoveChild(const float px, const float py) {
    touchChildren(&LayerBase::touchMove, px, py);
}

void LayerBase::touchChildren(void (LayerBase::*handler)(float, float), const float px, const float py) {
    // Only direct children are called; a deeper layer gets the touch if its parent's handler
    // passes it on. The call through the member pointer still picks the override.
    for (LayerBase* const child : snapshot(children)) {
        (child->*handler)(px, py);
    }
    for (LayerBase* const child : snapshot(backChildren)) {
        (child->*handler)(px, py);
    }
}

void LayerBase::openOneTouch(const int px, const int py) {
    oneTouch = true;
    touchStartX = static_cast<float>(px);
    touchStartY = static_cast<float>(py);
}

void LayerBase::closeOneTouch(const int px, const int py) {
    // More than 10 on either axis ends the single touch: from 100, a move to 110 keeps it and 111
    // ends it. Moving back does not restore it; openOneTouch does.
    if (std::fabs(touchStartX - static_cast<float>(px)) > 10.0f ||
        std::fabs(touchStartY - static_cast<float>(py)) > 10.0f) {
        oneTouch = false;
    }
}
