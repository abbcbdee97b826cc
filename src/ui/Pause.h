// The pause dialog over a round: resume, leave for the menu, and the sound switch. The frame's pause button
// opens it during a round and closes it again.
#pragma once

#include "scene/LayerBase.h"
#include "widgets/OuiListener.h"
#include "widgets/WidgetScreen.h"
#include "widgets/WidgetSet.h"

class OuiButton;
class OuiToggleButton;
class TextureGL;

class Pause : public LayerBase, public OuiListener, public WidgetScreen {
public:
    static constexpr int TYPE = 7;

    // The level of the round being paused; the dialog has no use for it.
    explicit Pause(int level);
    ~Pause() override;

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
    OuiButton* resumeButton = nullptr;
    OuiButton* exitButton = nullptr;
    OuiToggleButton* soundButton = nullptr;
    TextureGL* titleText = nullptr;
};
