// What every object on the board has: a picture, a place, a motion and an id from the registry.
// The board's cells, blocks and fragments inherit it through ObjBase.
#pragma once

class FSprite;

class ObjAttrib {
public:
    ObjAttrib() = default;
    ObjAttrib(const ObjAttrib&) = delete;
    ObjAttrib& operator=(const ObjAttrib&) = delete;
    virtual ~ObjAttrib() = default;

    // An extra drawing offset; no object of the game has one.
    virtual int getMapX() { return 0; }
    virtual int getMapY() { return 0; }
    virtual void setSprite(int) {}

    float getSpeed() const { return speed; }
    // Speeds are never negative: a value at or below 0 stops the object.
    void setSpeed(float value) { speed = value > 0.0f ? value : 0.0f; }

    // Owned; null until the object picks its sprite.
    FSprite* sprite = nullptr;
    float x = 0.0f;
    float y = 0.0f;
    // The drawing layer: larger z is drawn first, further back.
    float z = 0.0f;
    // Degrees counter-clockwise: the turn of the sprite.
    float angle = 0.0f;
    // Degrees counter-clockwise: where a fragment is flying.
    float runAngle = 0.0f;
    // A display offset added when the sprite is drawn; it decays back to zero.
    float gravityX = 0.0f;
    float gravityY = 0.0f;
    int id = 0;
    int width = 0;
    int height = 0;
    int row = 0;
    int col = 0;
    // Removal requested: the registry deletes the object at its next step.
    bool dead = false;
    bool show = true;
    bool mirror = false;

private:
    float speed = 0.0f;
};
