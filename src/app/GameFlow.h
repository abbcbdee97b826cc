// The game's flow of screens, in one place: which screen follows which and through what. Installed as the
// ScreenFlow at launch; it keeps no state of its own, the layer stack is the state.
#pragma once

#include "scene/ScreenFlow.h"

class GameFlow : public ScreenFlow {
public:
    void toBoot() override;
    void toFirstScreen(LayerBase* boot) override;
    void toMenu() override;
    void toMenuLoading() override;
    void toLevel(int level, int score) override;
    void toRound(int level) override;
    void toGameOver(int level) override;
    void pressFrameButton() override;
    void openCredits() override;
    void toDaily() override;
    void toDailyLoading() override;
    void toDailyRound(int day) override;
    void toDailyResult(int day, int score, bool counted) override;
    void openNameEntry() override;
    void nameEntered(LayerBase* entry) override;
};
