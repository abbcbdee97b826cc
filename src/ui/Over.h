// The game-over screen that replaces a lost round: the score, the high score and the gem reward, with an
// exit button back to the menu. Opening it records the high score and pays the reward.
#pragma once

#include <string>
#include <vector>

#include "scene/LayerBase.h"
#include "widgets/OuiListener.h"
#include "widgets/WidgetScreen.h"
#include "widgets/WidgetSet.h"

class OuiButton;
class TextureGL;

class Over : public LayerBase, public OuiListener, public WidgetScreen {
public:
    // The level at which the game ended; the reward is one gem more.
    explicit Over(int level);
    ~Over() override;

    // Settles the game: the high score and the reward, once, as the screen arrives.
    void init() override;
    void close() override;
    void draw() override;
    void updata(int arg) override;
    void touchDown(float x, float y) override;
    void touchUp(float x, float y) override;
    void touchMove(float x, float y) override;
    void callBack(OuiBase* source) override;

    // What the three number lines read, as drawn.
    std::string scoreText() const;
    static std::string highScoreText();
    std::string rewardText() const;
    const WidgetSet& widgetSet() const override { return widgets; }

private:
    // A framed line: the frame, the label at its left and the number behind the label.
    void drawLine(TextureGL* label, const std::string& text, int dy);

    WidgetSet widgets;
    TextureGL* scoreLabel = nullptr;
    TextureGL* highScoreLabel = nullptr;
    TextureGL* rewardLabel = nullptr;
    TextureGL* scoreFrame = nullptr;
    OuiButton* exitButton = nullptr;
    int level = 0;
    // The score the game was settled with, so that the screen shows what was recorded.
    int score = 0;
    std::vector<TextureGL*> overNumber;
    std::vector<TextureGL*> loadNumber;
};
