// Where the game goes from each screen. Screens ask this interface instead of constructing each other, so
// no screen folder needs another and the whole flow of screens reads in one place: app/GameFlow.cpp,
// installed at launch.
#pragma once

class LayerBase;

class ScreenFlow {
public:
    virtual ~ScreenFlow() = default;

    // From the splash's one black frame to the boot loading screen, without a transition.
    virtual void toBoot() = 0;
    // From the boot loading screen, which the transition panel takes down: the day's note or the menu.
    virtual void toFirstScreen(LayerBase* boot) = 0;
    // Straight to the menu through the transition panel: from the note and from the menu loader.
    virtual void toMenu() = 0;
    // Back to the menu through the loader that clears the round: from the game over and the pause.
    virtual void toMenuLoading() = 0;
    // The loading screen of a level, carrying the score reached so far.
    virtual void toLevel(int level, int score) = 0;
    // The round itself, once its loading screen has built the level.
    virtual void toRound(int level) = 0;
    virtual void toGameOver(int level) = 0;
    // The frame's pause button: closes the open pause or options, else opens the one that suits the screen.
    virtual void pressFrameButton() = 0;
    // The credits dialog over the options.
    virtual void openCredits() = 0;

    // The daily board, from the daily note's button and the desktop's D: the day's standings once its
    // counted game is played, else the day's round.
    virtual void toDaily() = 0;
    // The loading screen of today's daily round: a first game or one more for practice.
    virtual void toDailyLoading() = 0;
    // The daily round itself, once its loading screen has built it.
    virtual void toDailyRound(int day) = 0;
    // The end of a daily round with its score; `counted` when it was the day's first complete game.
    virtual void toDailyResult(int day, int score, bool counted) = 0;
    // The name entry over the options, to change the name on the daily board.
    virtual void openNameEntry() = 0;
    // The name entry `entry` has stored a name the server can show: on to what it was opened for.
    virtual void nameEntered(LayerBase* entry) = 0;

    // The flow is not owned; it must outlive every screen that asks it.
    static void install(ScreenFlow* flow);
    // The installed flow; asking before one is installed is a fault of the launch.
    static ScreenFlow& get();

private:
    static ScreenFlow* installed;
};
