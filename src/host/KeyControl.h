// The desktop host's keys and pad buttons: each is a tap on a widget of the screen shown now, down at its
// centre and up a frame later, through the same touch path a finger takes, so the game cannot tell the
// difference. What each key taps on which screen is one table in KeyControl.cpp; a key that means nothing
// on the screen shown does nothing. The one key with no widget to tap, D on the menu (whose buttons stay as
// they are), asks the screen flow for the daily board itself.
#pragma once

#include <optional>
#include <string>
#include <utility>

#include "host/BoardCursor.h"

// Up, Down, Left and Right move the board's cursor. Start is the pad's: the main button, or the pause in
// a round. D is the daily board.
enum class HostKey { Escape, Enter, Space, N, D, Up, Down, Left, Right, Start };

// "escape", "enter", "space", "n", "d", "up", "down", "left", "right", "start"; false for any other name.
bool parseHostKey(const std::string& name, HostKey& key);

class KeyControl {
public:
    // Puts a finger down on what the key means here, lifting one still down first. A new game is a walk of
    // taps (back to the menu, to its first page, PLAY), one a frame as each screen arrives.
    void press(HostKey key);
    // Once per frame, before its input: lifts the finger put down in the frame before, and takes the next
    // step of a new game under way.
    void beforeFrame();

    // Where the key would tap on the screen shown now, if anywhere (a new game: its first tap).
    static std::optional<std::pair<float, float>> target(HostKey key);

    // In a round the arrows, Space and Enter are the board cursor's.
    BoardCursor& cursor() { return cursor_; }

private:
    void lift();
    void tap(const std::pair<float, float>& at);

    std::optional<std::pair<float, float>> held_;
    // Frames left for the walk to a new game to reach PLAY; 0 when none is under way.
    int newGameFrames_ = 0;
    BoardCursor cursor_;
};
