// The base of everything a sprite file makes (items, frames, placements, image cells) and of the sprite
// instances drawn from them. The sprite definition owns and deletes these objects through this base.
#pragma once

class FObject {
public:
    FObject();
    virtual ~FObject();
    FObject(const FObject&) = delete;
    FObject& operator=(const FObject&) = delete;

    // How many sprite objects exist right now: lets the tests and the fuzz target see that a rejected
    // file, or the last sprite of a definition, leaves nothing behind. GL thread only, like all sprites.
    static int getLiveCount() { return liveCount; }

private:
    static int liveCount;
};
