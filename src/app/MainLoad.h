// The boot loading screen: over a hundred frames it sets up the registry and the catalogue, loads the
// data tables and the player's records and flashes the lamp, then opens the daily note (on the first
// launch of a day) or the menu through the screen flow. The flow opens it after the splash.
#pragma once

#include "scene/LayerBase.h"

class FSprite;

class MainLoad : public LayerBase {
public:
    // The frame of `counter` at which the next screen is opened, on the 101st update.
    static constexpr int OPEN_NEXT = 100;

    MainLoad();
    ~MainLoad() override;

    void init() override;
    // The logo stands still: its frame is never advanced.
    void draw() override;
    // One step of work at chosen values of the counter, so each step's cost falls into its own frame.
    void updata(int arg) override;
    void touchDown(float, float) override {}
    void touchUp(float, float) override {}
    void touchMove(float, float) override {}

private:
    int counter = 0;
    // Read from its own directory rather than the catalogue, so this screen owns it.
    FSprite* logo = nullptr;
};
