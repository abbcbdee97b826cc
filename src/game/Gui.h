// The in-round texts around the board: target, level and score, the end-of-level bonus line, the won and
// lost banners and the line under the board. One instance for the process; the round draws it every frame
// and starts its banners and bonus line.
#pragma once

#include <string>
#include <vector>

#include "widgets/OuiListener.h"

class FSprite;
class OuiBase;
class TextureGL;

class Gui final : public OuiListener {
public:
    // Where the three parts of the bonus line go on the next frame and how opaque they are.
    struct BonusLine {
        std::string blocks;  // blocks left
        std::string bonus;   // points paid for them
        int blocksX = 0;
        int labelX = 0;
        int bonusX = 0;
        // The digits sit this far below the label's baseline.
        int numberY = 0;
        int labelY = 0;
        float alpha = 0.0f;
    };

    static Gui* getInstance();
    // Forgets the instance, which points into the catalogue: for tests, which reset the catalogue between
    // them.
    static void reset();

    // At the start of every level; everything a level shows is set afresh, so a level never sees what
    // the previous one left.
    void init(int levelNumber);
    // Before the board's objects: the bonus line and the line under the board.
    void drawBUI(int x, int y);
    // After the board's objects: target, level, score and the banners.
    void drawUI(int x, int y);

    void startWin();
    void startOver();
    bool isEndWin();
    bool isEndOver();
    void startBonus(int blocksLeft);
    bool isEndBonus() const { return bonusFrame >= bonusAlpha.size(); }

    // The layout that the next drawBUI uses for the bonus line; asking uses up nothing.
    BonusLine bonusLine(int x, int y) const;

    // `value` in decimal with leading zeros to at least `width` digits; a longer number stays whole.
    static std::string padded(int value, int width);

    void touchDown(float, float) {}
    void touchUp(float, float) {}
    void touchMove(float, float) {}
    void updataUI() {}
    void callBack(OuiBase*) override {}

private:
    Gui() = default;
    void drawBonusLine(int x, int y);

    static Gui* instance;

    TextureGL* targetText = nullptr;
    TextureGL* scoreText = nullptr;
    TextureGL* levelText = nullptr;
    TextureGL* bonusText = nullptr;
    FSprite* frameLine = nullptr;
    FSprite* youWin = nullptr;
    FSprite* youLose = nullptr;
    std::vector<TextureGL*> gameDigits;
    std::vector<TextureGL*> loadDigits;
    int level = 0;
    std::vector<float> bonusAlpha;
    unsigned int bonusFrame = 0;
    bool bonusShown = false;
    int bonusCount = 0;
};
