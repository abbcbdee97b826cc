// What the host asks of the game, in one place: which screen is on top, where a finger would tap one of its
// buttons, and the round's board, level and score. The host's keys, its stand-in player, the preview of a
// tap and the web page's state ask here rather than walking the layer stack, and the tests ask the same way.
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

class Board;

class GameView {
public:
    GameView() = delete;

    using Point = std::pair<float, float>;

    // What the player sees on top. A round is Round only while it is played: during the bonus and the win
    // or lose banner it is Other. Transitions, loading screens and a screen on its way out are OnTheWay.
    enum class Screen {
        Other,
        OnTheWay,
        Note,
        Menu,
        Options,
        Credits,
        Round,
        Pause,
        GameOver,
        DailyResult,
        NameEntry,
    };

    // A place on the top screen that a tap would press: a button or switch by the name of the sprite it is
    // drawn with ("close", "resume", "music"), a game button of the menu's page as "game" and its id
    // ("game1"), and the orange button of the frame behind the screen as "pause".
    struct Target {
        std::string name;
        Point at;
    };

    static Screen top();
    // The top screen's targets: its own widgets in their order, then the menu page's game buttons, then the
    // frame's button. None while it is on the way or Other.
    static std::vector<Target> targets();
    // Where the target `name` of the top screen is, if it has one.
    static std::optional<Point> tap(const std::string& name);

    // The page the menu on top shows (0 is the first), or -1 when the menu is not on top.
    static int menuPage();
    // The board of the round in play on top, or null (a dialog, a passage, the bonus, no round).
    static Board* playingBoard();
    // The level of the round on top (whatever its state), or 0 when no round is on top.
    static int level();
    // The game's running score, or -1 while there is none.
    static int score();
};
