// Base class of every screen and of the parts of a screen that update, draw and take touches on their own.
// Top-level layers live on the Scene stack; a layer owns the child layers it adds.
#pragma once

#include <vector>

class LayerBase {
public:
    LayerBase() = default;
    LayerBase(const LayerBase&) = delete;
    LayerBase& operator=(const LayerBase&) = delete;

    // Releases the two lists only: the children go with clearChild(), run by the stack.
    virtual ~LayerBase() = default;
    virtual void init() {}
    // Runs once when the stack removes the dead layer, before its children and the layer are deleted.
    virtual void close() {}
    virtual void draw() = 0;
    virtual void updata(int arg) = 0;
    virtual void touchDown(float x, float y);
    virtual void touchUp(float x, float y);
    virtual void touchMove(float x, float y);
    // Layers are found and removed by kind through this id; 0 layers are only handled by pointer.
    virtual int getType() { return 0; }
    virtual bool isEnableTouchBack() { return false; }

    void addChild(LayerBase* child);
    void addBackChild(LayerBase* child);
    LayerBase* getChild(int type);
    // Deletes the children, front then back, and their own children in turn (a layer owns what it adds,
    // at every depth), without their close(); then empties both lists.
    void clearChild();

    void updataChild();
    void drawChild();
    void drawBackChild();
    void touchDownChild(float x, float y);
    void touchUpChild(float x, float y);
    void touchMoveChild(float x, float y);

    void openOneTouch(int x, int y);
    void closeOneTouch(int x, int y);
    bool isOneTouch() const { return oneTouch; }

    void setDead(bool value) { dead = value; }
    bool isDead() const { return dead; }
    bool isPause() const { return pause; }
    bool isThrough() const { return through; }
    void setX(float value) { x = value; }
    void setY(float value) { y = value; }
    float getX() const { return x; }
    float getY() const { return y; }

protected:
    bool dead = false;
    // Still a tap: the touch has not strayed more than 10 units from where it went down.
    bool oneTouch = false;
    // Set: the stack stops its update walk at this layer, so the layers below stand still.
    bool pause = true;
    // Set: a touch handled here goes on to the layer below.
    bool through = false;
    float touchStartX = 0.0f;
    float touchStartY = 0.0f;
    float x = 0.0f;
    float y = 0.0f;
    // Drawn above the layer.
    std::vector<LayerBase*> children;
    // Drawn below the layer.
    std::vector<LayerBase*> backChildren;

private:
    // The direct children only, front ones first; a child added by a handler waits for the next touch.
    void touchChildren(void (LayerBase::*handler)(float, float), float px, float py);
};
