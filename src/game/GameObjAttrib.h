// The game attributes of an object: the colour number of a block or fragment (1-8).
#pragma once

class GameObjAttrib {
public:
    virtual ~GameObjAttrib() = default;
    virtual void incMP(int) {}
    virtual int getMP() { return 0; }
    virtual int getMaxMP() { return 0; }
    virtual int getColor() { return color; }
    virtual void setColor(int value) { color = value; }

    int color = 0;
};
