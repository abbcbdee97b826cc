// One large button of a menu page. Only game 1 starts anything (level 1); the others answer touches and
// sound, and start nothing.
#pragma once

class FSprite;

class GameButton {
public:
    GameButton(int id, FSprite* sprite);
    GameButton(const GameButton&) = delete;
    GameButton& operator=(const GameButton&) = delete;
    virtual ~GameButton();

    virtual void init() {}
    // At the position the menu set, then one frame on.
    virtual void draw();
    virtual void updata(int) {}
    virtual void touchDown(float x, float y);
    virtual void touchUp(float x, float y);
    virtual void touchMove(float, float) {}

    void select(int gameId);
    void setX(float value) { x = value; }
    void setY(float value) { y = value; }
    float getX() const { return x; }
    float getY() const { return y; }
    int getID() const { return id; }
    // The button's own sprite, not the catalogue's.
    FSprite* getSprite() const { return sprite; }

private:
    bool isHit(float px, float py) const;

    FSprite* sprite = nullptr;
    int id = 0;
    float x = 0.0f;
    float y = 0.0f;
};
