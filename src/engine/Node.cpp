#include "engine/Node.h"

#include <algorithm>

namespace engine {

namespace {

std::vector<Node*>& pool() {
    static std::vector<Node*> nodes;
    return nodes;
}

}  // namespace

Node::~Node() {
    for (Node* child : children_) {
        child->parent_ = nullptr;
        child->release();
    }
}

void Node::release() {
    if (--references_ == 0) {
        delete this;
    }
}

Node* Node::autorelease() {
    AutoreleasePool::add(this);
    return this;
}

void Node::addChild(Node* child) {
    if (!child || child->parent_) {
        return;
    }
    child->retain();
    child->parent_ = this;
    children_.push_back(child);
}

void Node::removeChild(Node* child) {
    const auto found = std::find(children_.begin(), children_.end(), child);
    if (found == children_.end()) {
        return;
    }
    children_.erase(found);
    child->parent_ = nullptr;
    child->release();
}

void Node::visit() {
    draw();
    // A snapshot, so that a child's drawing pass may add or remove nodes without invalidating the walk.
    const std::vector<Node*> snapshot = children_;
    for (Node* child : snapshot) {
        if (child->isVisible()) {
            child->visit();
        }
    }
}

void AutoreleasePool::add(Node* node) {
    pool().push_back(node);
}

void AutoreleasePool::drain() {
    // Releasing may delete nodes whose destructors autorelease others; those wait for the next drain.
    std::vector<Node*> nodes;
    nodes.swap(pool());
    for (Node* node : nodes) {
        node->release();
    }
}

TouchLayer* TouchLayer::create() {
    return createNode<TouchLayer>();
}

void TouchLayer::touchesBegan(const std::vector<Touch>&) {}
void TouchLayer::touchesMoved(const std::vector<Touch>&) {}
void TouchLayer::touchesEnded(const std::vector<Touch>&) {}
void TouchLayer::touchesCancelled(const std::vector<Touch>&) {}

Stage* Stage::create() {
    return createNode<Stage>();
}

}  // namespace engine
