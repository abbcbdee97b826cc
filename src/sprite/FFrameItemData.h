// The values of one placement as the sprite file gives them: offset, colour multipliers, rotation, scale
// and blend. Made by FOpenSprite; read by FFrameItem at every draw and hit test.
#pragma once

#include "sprite/FObject.h"

class FFrameItemData : public FObject {
public:
    void setDX(float v) { dx_ = v; }
    float getDX() const { return dx_; }
    void setDY(float v) { dy_ = v; }
    float getDY() const { return dy_; }
    void setAlpha(float v) { alpha_ = v; }
    float getAlpha() const { return alpha_; }
    void setRed(float v) { red_ = v; }
    float getRed() const { return red_; }
    void setGreen(float v) { green_ = v; }
    float getGreen() const { return green_; }
    void setBlue(float v) { blue_ = v; }
    float getBlue() const { return blue_; }
    // The deltas are kept as the file has them; no draw reads them.
    void setDeltaAlpha(int v) { deltaAlpha_ = v; }
    int getDeltaAlpha() const { return deltaAlpha_; }
    void setDeltaRed(int v) { deltaRed_ = v; }
    int getDeltaRed() const { return deltaRed_; }
    void setDeltaGreen(int v) { deltaGreen_ = v; }
    int getDeltaGreen() const { return deltaGreen_; }
    void setDeltaBlue(int v) { deltaBlue_ = v; }
    int getDeltaBlue() const { return deltaBlue_; }
    // Degrees; a positive value turns the placed item clockwise on screen.
    void setRotateZ(float v) { rotateZ_ = v; }
    float getRotateZ() const { return rotateZ_; }
    void setScaledX(float v) { scaledX_ = v; }
    float getScaledX() const { return scaledX_; }
    void setScaledY(float v) { scaledY_ = v; }
    float getScaledY() const { return scaledY_; }
    void setBlend(int v) { blend_ = v; }
    int getBlend() const { return blend_; }

private:
    float dx_ = 0.0f;
    float dy_ = 0.0f;
    float alpha_ = 1.0f;
    float red_ = 1.0f;
    float green_ = 1.0f;
    float blue_ = 1.0f;
    int deltaAlpha_ = 0;
    int deltaRed_ = 0;
    int deltaGreen_ = 0;
    int deltaBlue_ = 0;
    float rotateZ_ = 0.0f;
    float scaledX_ = 1.0f;
    float scaledY_ = 1.0f;
    int blend_ = 0;
};
