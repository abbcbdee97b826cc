// The options dialog over the menu: the sound switch, the player's name on the daily board and a close
// button. The frame's pause button opens and closes it; flipping the switch again and again brings up the
// credits.
#pragma once

#include "scene/LayerBase.h"
#include "widgets/OuiListener.h"
#include "widgets/WidgetScreen.h"
#include "widgets/WidgetSet.h"

class OuiButton;
class OuiToggleButton;
class TextureGL;

class Option : public LayerBase, public OuiListener, public WidgetScreen {
public:
    static constexpr int TYPE = 9;
    // The switch tells twice per tap (touch-down and lift), so every notification past this one, from the
    // lift of the eighth tap on, opens the credits.
    static constexpr int CREDITS_AFTER = 15;

    Option();
    ~Option() override;

    void init() override;
    void close() override;
    void draw() override;
    void updata(int arg) override;
    void touchDown(float x, float y) override;
    void touchUp(float x, float y) override;
    void touchMove(float x, float y) override;
    int getType() override { return TYPE; }
    void callBack(OuiBase* source) override;
    const WidgetSet& widgetSet() const override { return widgets; }

private:
    WidgetSet widgets;
    OuiButton* closeButton = nullptr;
    OuiButton* nameButton = nullptr;
    OuiToggleButton* soundButton = nullptr;
    TextureGL* titleText = nullptr;
    int noticeCount = 0;
};
