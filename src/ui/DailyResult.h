// The daily result: the board of the day after a daily game and whenever the player looks again. The
// player's own score and rank, the day's top ten from the command server (the player's row in gold), and
// while the server has not answered, what the game is waiting for. A button plays the day again (for
// practice once the day's first game is in) and another goes back to the menu.
#pragma once

#include <string>
#include <vector>

#include "scene/LayerBase.h"
#include "widgets/OuiListener.h"
#include "widgets/WidgetScreen.h"
#include "widgets/WidgetSet.h"

class OuiButton;
class TextureGL;

class DailyResult : public LayerBase, public OuiListener, public WidgetScreen {
public:
    static constexpr int TYPE = 42;
    // The score of a result opened without a game just played.
    static constexpr int NO_GAME = -1;
    // The table's rows, top to bottom, in design units from the screen's centre.
    static constexpr int FIRST_ROW_DY = 72;
    static constexpr int ROW_STEP = 30;
    static constexpr int PLAYER_ROW_DY = 132;
    // Where a row's rank and score plaques stand, from the screen's centre.
    static constexpr int RANK_DX = -218;
    static constexpr int SCORE_DX = 184;

    // `score` is the game just played (NO_GAME when only looking); `counted` when it was the day's first.
    DailyResult(int day, int score, bool counted);
    ~DailyResult() override;

    // Sends the day's counted game if it is still waiting, else asks for the day's standings.
    void init() override;
    void draw() override;
    void updata(int arg) override;
    void touchDown(float x, float y) override;
    void touchUp(float x, float y) override;
    void touchMove(float x, float y) override;
    int getType() override { return TYPE; }
    void callBack(OuiBase* source) override;

    // One line of the table as drawn: the rank ("" for none), the name and the score text.
    struct Line {
        std::string rank;
        std::string name;
        std::string score;
        bool isPlayer = false;
    };
    // The lines the table shows now: the player's own first, then the day's top ten as the server sent it.
    Line playerLine() const;
    std::vector<Line> tableLines() const;
    // What stands in the table's place while there are no standings ("" once there are), and the line
    // under the player's own row (this game's score when it was for practice).
    std::vector<std::string> waitingLines() const;
    std::string gameLine() const;
    std::string headerLeft() const;
    std::string headerRight() const;

    int getDay() const { return day; }
    const WidgetSet& widgetSet() const override { return widgets; }

private:
    void drawLine(const Line& line, int rowY, TextureGL* band) const;

    WidgetSet widgets;
    int day = 0;
    int gameScore = NO_GAME;
    bool counted = false;
    OuiButton* playButton = nullptr;
    OuiButton* menuButton = nullptr;
    TextureGL* title = nullptr;
    TextureGL* rowBand = nullptr;
    TextureGL* playerBand = nullptr;
    TextureGL* rankPlaque = nullptr;
    TextureGL* scorePlaque = nullptr;
    std::vector<TextureGL*> digits;
};
