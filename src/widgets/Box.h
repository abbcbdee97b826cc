// The frame every screen puts behind itself: the background picture, the score bar at the top, the frame
// picture and the pause button, with the lamp as its front child. The score event moves the round's bar;
// on every other screen the bar stays empty.
#pragma once

#include "scene/LayerBase.h"
#include "widgets/WidgetScreen.h"
#include "widgets/WidgetSet.h"

class FSprite;

class Box : public LayerBase, public WidgetScreen {
public:
    static constexpr int TYPE = 40;
    // The bar's track, in design units.
    static constexpr int BAR_W = 306;
    static constexpr int BAR_H = 60;
    // The colour the bar turns once the level's target is reached.
    static constexpr int GREEN = 2;

    struct Color {
        int r = 0;
        int g = 0;
        int b = 0;
    };

    Box();
    ~Box() override;

    void init() override;
    void draw() override;
    void updata(int arg) override;
    void touchDown(float x, float y) override;
    void touchUp(float x, float y) override;
    void touchMove(float x, float y) override;
    int getType() override { return TYPE; }

    // Kept as given, above 1 past the target; the bar draws at most its whole track.
    void setBarRate(float rate) { barRate = rate; }
    // At once, without a fade.
    void setBodyColor(int index);
    // Fades the bar towards the colour over the next 26 frames drawn.
    void setTargetColor(int index);

    float getBarRate() const { return barRate; }
    // The pause button ("pause").
    const WidgetSet& widgetSet() const override { return widgets; }
    Color getBodyColor() const { return bodyColor; }
    Color getTargetColor() const { return targetColor; }
    // 255 once a fade has ended.
    int getTargetAlpha() const { return targetAlpha; }

    // The frame behind `screen` (null: none), or null when it has none.
    static Box* of(LayerBase* screen);

    // Bar colours 1 to 8; black for any other index.
    static Color colorOf(int index);

private:
    void drawBar();

    WidgetSet widgets;
    FSprite* panel = nullptr;
    FSprite* background = nullptr;
    float barRate = 0.0f;
    Color bodyColor;
    Color targetColor;
    int targetAlpha = 0;
};
