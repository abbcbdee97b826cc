// The desktop host's keys: each is a tap on a widget of the screen shown now, down at its centre and up a
// frame later, through the same touch path a finger takes, so the game cannot tell the difference.
// Escape is the frame's orange button, or the open dialog's own close; Enter and Space are the screen's
// main button; N on the menu is PLAY. A key that means nothing on the screen shown does nothing.
#pragma once

#include <optional>
#include <string>
#include <utility>

// Up, Down, Left and Right move the board's cursor.
enum class HostKey { Escape, Enter, Space, N, Up, Down, Left, Right };

// "escape", "enter", "space", "n", "up", "down", "left", "right"; false for any other name.
bool parseHostKey(const std::string& name, HostKey& key);

class KeyControl {
public:
    // Puts a finger down on what the key means here, lifting one still down first.
    void press(HostKey key);
    // Once per frame, before its input: lifts the finger put down in the frame before.
    void beforeFrame();

    // Where the key would tap on the screen shown now, if anywhere.
    static std::optional<std::pair<float, float>> target(HostKey key);

private:
    void lift();

    std::optional<std::pair<float, float>> held_;
};
