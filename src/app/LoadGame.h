// The loading screen before every level: clears the last round, sets the fragments' box, registers the
// level's events with the carried score and starts the round, one step per chosen frame. The daily board's
// loading screen is one too: the first level without a target, dealt for its day.
#pragma once

#include <string>
#include <vector>

#include "scene/LayerBase.h"
#include "widgets/OuiListener.h"

class TextureGL;

class LoadGame : public LayerBase, public OuiListener {
public:
    LoadGame(int level, int score);
    // The loading screen of `day`'s daily round (Game::NO_DAY: an ordinary level).
    LoadGame(int level, int score, int day);

    void init() override;
    void draw() override;
    void updata(int arg) override;
    void touchDown(float, float) override {}
    void touchUp(float, float) override {}
    void touchMove(float, float) override {}
    void callBack(OuiBase*) override {}

private:
    int level = 0;
    int carriedScore = 0;
    int counter = 0;
    int day = 0;
    // The day's date under the level, on the daily board's loading screen only.
    std::string dayLine;
    TextureGL* levelText = nullptr;
    std::vector<TextureGL*> digits;
};
