// One animated picture on screen: position, flip, rotation, scale, colour and a current motion with its
// frame counter, over a shared FSpriteSoul. Game objects, widgets and screens draw and hit-test through
// it; a sprite of a null soul is valid and shows nothing, never hits and is always over.
#pragma once

#include <string>
#include <vector>

#include "sprite/FItem.h"

class FMovieClip;
class FSpriteSoul;

class FSprite : public FItem {
public:
    // Adds a reference to the soul and collects the motion names.
    explicit FSprite(FSpriteSoul* soul);
    // The catalogue's form: the given id, no motion names.
    FSprite(int id, FSpriteSoul* soul);
    // Deletes the soul when this was its last sprite.
    ~FSprite() override;

    // "" shows nothing and keeps the name and counter; a name restarts at frame 0, an unknown one shows
    // nothing.
    void setMotion(const std::string& name);
    std::string getMotion() const { return motion_; }
    // The counter before the call. Nothing advances it but this.
    int nextFrame();
    int getFrame() const { return frame_; }
    // Whether the current motion has played to its end; it keeps looping when drawn after that.
    bool isOver();
    void draw();
    // Non-zero when `box` touches a polygon of the current frame; a mirrored sprite is tested unmirrored.
    int isCollision(BoxCollide* box);

    void setX(float x) { x_ = x; }
    void setY(float y) { y_ = y; }
    float getX() const { return x_; }
    float getY() const { return y_; }
    void setFlip(int flip) { flip_ = flip; }
    int getFlip() const { return flip_; }
    void setRotateZ(float degrees) { rotateZ_ = degrees; }
    void setScaled(float scaleX, float scaleY) {
        scaleX_ = scaleX;
        scaleY_ = scaleY;
    }
    void setProperty(const SP_PROPERTY& p) { property_ = p; }
    const SP_PROPERTY& getProperty() const { return property_; }
    FSpriteSoul* getSpriteSoul() const { return soul_; }
    int getSpriteID() const { return spriteId_; }
    const std::vector<std::string>& getMotionNames() const { return motionNames_; }

    // As an item placed by another frame: these forward to the current motion.
    void init(float x, float y, int frame, int flip, GLMatrix* m) override;
    // Turns and scales m about (x, y), then the current motion draws there with this sprite's counter.
    void draw(float x, float y, int frame, int flip, GLMatrix* m, SP_PROPERTY p) override;
    int isOver(int frame) override;
    int isCollision(float x, float y, int frame, int flip, GLMatrix* m, BoxCollide* box) override;
    int isCollision(float x, float y, int frame, int flip, GLMatrix* m, FSprite* other) override;
    void openCollide(int frame, int id, int unused) override;
    void openCollide(int frame, int id) override;
    void closeCollide(int frame, int id) override;
    void changeItem(int id, FItem* item) override;
    int getType() override { return 0; }
    std::array<int, 4> getCollisionRect(int frame) const;

private:
    // M <- M x T(x, y) x R(rotation) x S(scale) x T(-x, -y): the sprite turns counter-clockwise about
    // its origin.
    void buildMatrix(float x, float y, GLMatrix* m) const;
    void resetMatrix();

    int spriteId_ = 0;
    int frame_ = 0;
    float x_ = 0.0f;
    float y_ = 0.0f;
    int flip_ = 0;
    std::string motion_;
    float rotateZ_ = 0.0f;
    float scaleX_ = 1.0f;
    float scaleY_ = 1.0f;
    SP_PROPERTY property_;
    FItem* current_ = nullptr;
    FMovieClip* defaultMotion_ = nullptr;
    FSpriteSoul* soul_ = nullptr;
    GLMatrix* matrix_ = nullptr;
    std::vector<std::string> motionNames_;
};
