// The lamp at the top right of every screen's frame: it lights up on taps, flashes at the big moments of a
// round and, after ten quiet seconds, at random. Each Box carries one as its front child.
#pragma once

#include "scene/LayerBase.h"

class FSprite;

class Led : public LayerBase {
public:
    static constexpr int TYPE = 38;

    ~Led() override = default;
    void init() override;
    void close() override {}
    // Plays the motion once, then falls back to "off".
    void draw() override;
    void updata(int arg) override;
    void touchDown(float, float) override {}
    void touchUp(float, float) override {}
    void touchMove(float, float) override {}
    int getType() override { return TYPE; }

    void on();
    void onFlash();
    // The same on the first lamp of the stack, when there is one.
    static void onFirst();
    static void onFlashFirst();

private:
    // The catalogue's lamp, shared by the lamps of all screens.
    FSprite* lamp = nullptr;
    // stime() of the last random flash, or of init.
    float lastFlash = 0.0f;
};
