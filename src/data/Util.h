// Random numbers, geometry helpers and number texts for the whole game. Every random number of the game is
// drawn here, from one generator seeded at launch.
#pragma once

#include <string>
#include <vector>

class TextureGL;

class Util {
public:
    // (Re)creates the generator; the launch calls it with the launch seed, tests with their own.
    static void seedRandom(unsigned int seed);
    // 0 .. n - 1 for positive n (the sign of the dividend for negative n); 0 for n = 0 without a draw.
    static int getRandom(int n);
    // a .. b - 1; a when b equals a.
    static int getRandom(int a, int b);

    static std::string parseString(int v);
    // "1234567" -> "1,234,567"; takes the decimal text of a non-negative number.
    static std::string formatNum(std::string digits);

    // Strictly closer than the sum of the radii.
    static bool isRoundCollide(int x1, int y1, int r1, int x2, int y2, int r2);
    static float getLength(float x1, float y1, float x2, float y2);
    // Degrees 0 .. 360 counter-clockwise from +x (y up) from point 1 to point 2; 0 for coincident points.
    static float getAngle(float x1, float y1, float x2, float y2);
    // The same with a distance the caller already has; 0 when it is 0.
    static float getAngle(float x1, float y1, float x2, float y2, float length);
    static void getAngleMove(float& x, float& y, float angle, float distance);

    // Numbers drawn from a strip of 17 digit images ("0"-"9", "/", ":", "$", "x", ".", ",", "+"). They draw
    // through the renderer, so they are defined with it, in graphics/NumberStrip.cpp.
    static int askToIndex(int ch);
    // Draws `text` in a row, white at `alpha`, scaled; only anchors 1, 4, 5 and 7 are honoured, every other
    // value draws from the lower-left corner. Returns the total width.
    static int drawNumber(const std::vector<TextureGL*>& strip, const std::string& text, float scale,
                          float alpha, int x, int y, int anchor, int spacing);
    static int getNumberWidth(const std::vector<TextureGL*>& strip, const std::string& text, float scale,
                              int spacing);

    static constexpr float PI_RADIAN = 0.017453292f;
    static constexpr float PI_ANGLE = 57.29578f;

    // Added to every draw, so that it only grows; 0 at launch.
    static int randomIndex;
};
