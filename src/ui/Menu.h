// The main screen between rounds: the title, the gem count and pages of game buttons leafed through with
// two arrows; game button 1 starts level 1. Reached from the boot, the daily note and the menu loader.
#pragma once

#include <vector>

#include "scene/LayerBase.h"
#include "widgets/OuiListener.h"
#include "widgets/WidgetScreen.h"
#include "widgets/WidgetSet.h"

class GameButton;
class OuiButton;
class TextureGL;

class Menu : public LayerBase, public OuiListener, public WidgetScreen {
public:
    static constexpr int TYPE = 4;

    Menu() = default;
    ~Menu() override;

    void init() override;
    void close() override;
    void draw() override;
    void updata(int arg) override;
    void touchDown(float x, float y) override;
    void touchUp(float x, float y) override;
    void touchMove(float x, float y) override;
    int getType() override { return TYPE; }
    void callBack(OuiBase* source) override;

    // The buttons of the page shown, in slot order; their positions are set when the page is drawn.
    const std::vector<GameButton*>& currentButtons() const;
    int getPage() const { return page; }
    // The two arrows; the game buttons are the page's (currentButtons).
    const WidgetSet& widgetSet() const override { return widgets; }

private:
    void drawPage();
    void drawButtonList();
    void drawCoin();

    WidgetSet widgets;
    OuiButton* leftArrow = nullptr;
    OuiButton* rightArrow = nullptr;
    TextureGL* titleText = nullptr;
    TextureGL* coinText = nullptr;
    int page = 0;
    std::vector<std::vector<GameButton*>> pages;
    std::vector<TextureGL*> pageDigits;
    std::vector<TextureGL*> coinDigits;
};
