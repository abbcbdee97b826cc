// The loading screen before the menu after a round: clears the round's objects and events, then opens
// the menu.
#pragma once

#include "scene/LayerBase.h"
#include "widgets/OuiListener.h"

class FSprite;

class LoadMenu1 : public LayerBase, public OuiListener {
public:
    explicit LoadMenu1(int);

    void init() override;
    void draw() override;
    void updata(int arg) override;
    void touchDown(float, float) override {}
    void touchUp(float, float) override {}
    void touchMove(float, float) override {}
    void callBack(OuiBase*) override {}

private:
    int counter = 0;
    FSprite* spinner = nullptr;
};
