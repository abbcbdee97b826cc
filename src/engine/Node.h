// The engine's node tree: nodes with children, a drawing pass, and reference counting so that create()
// can hand out a node before anyone owns it. Touch layers take touches; a stage is the root the director
// runs. (The game's own screens are ::Scene and LayerBase, a tree of their own above this one.)
#pragma once

#include <vector>

#include "engine/Types.h"

namespace engine {

class TouchLayer;

class Node {
public:
    Node() = default;
    virtual ~Node();
    Node(const Node&) = delete;
    Node& operator=(const Node&) = delete;

    // The engine's own initialisation; a derived init() calls it and fails when it does.
    virtual bool init() { return true; }

    // A new node starts with one reference. autorelease() gives that reference to the pool, which drops
    // it after the current frame: a node nobody retained by then is deleted.
    void retain() { ++references_; }
    void release();
    Node* autorelease();
    int referenceCount() const { return references_; }

    // The parent retains its children and releases them when it goes.
    void addChild(Node* child);
    void removeChild(Node* child);
    const std::vector<Node*>& getChildren() const { return children_; }
    Node* getParent() const { return parent_; }

    void setVisible(bool visible) { visible_ = visible; }
    bool isVisible() const { return visible_; }

    // The director's per-frame walk: draw(), then each visible child's visit(). A node that draws its
    // children itself, or not at all, replaces it.
    virtual void visit();
    virtual void draw() {}

    // The director's touch walk asks each node whether it takes touches; only a touch layer does.
    virtual TouchLayer* asTouchLayer() { return nullptr; }

private:
    int references_ = 1;
    bool visible_ = true;
    Node* parent_ = nullptr;
    std::vector<Node*> children_;
};

// Releases the nodes handed to it once per frame, after drawing.
class AutoreleasePool {
public:
    static void add(Node* node);
    static void drain();
};

// A node that can take touches. The director offers each touch event to the touch-enabled, visible layers
// of the running stage, parents before children.
class TouchLayer : public Node {
public:
    static TouchLayer* create();
    TouchLayer* asTouchLayer() override { return this; }

    void setTouchEnabled(bool enabled) { touchEnabled_ = enabled; }
    bool isTouchEnabled() const { return touchEnabled_; }

    // Each receives the set of touches that changed. The defaults do nothing.
    virtual void touchesBegan(const std::vector<Touch>& touches);
    virtual void touchesMoved(const std::vector<Touch>& touches);
    virtual void touchesEnded(const std::vector<Touch>& touches);
    virtual void touchesCancelled(const std::vector<Touch>& touches);

private:
    bool touchEnabled_ = false;
};

// The root of what the director runs.
class Stage : public Node {
public:
    static Stage* create();
};

// Builds T the engine way: constructed, initialised, handed to the pool; nullptr when init() fails.
template <typename T>
T* createNode() {
    T* node = new T();
    if (!node->init()) {
        delete node;
        return nullptr;
    }
    node->autorelease();
    return node;
}

}  // namespace engine
