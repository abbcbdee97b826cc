// The host's --autoplay: a stand-in player that taps about once a second of game time, exactly as a finger
// would, at positions read from the screen's own widgets: on the round in play, the first block of the
// group the hint would show; on the menu, game button 1; on the daily note, its close button; on the
// game-over screen, its exit button, so that one game follows another. Nothing else of the game knows it
// is there. Given a strength, one of the lab's players chooses the round's groups instead, once the board
// has settled.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <utility>

class Player;

class Autoplay {
public:
    // Empty or "hint": the hint's group, as always; otherwise a name from playerStrengths().
    explicit Autoplay(const std::string& strength = "");
    ~Autoplay();
    Autoplay(Autoplay&&) noexcept;
    Autoplay& operator=(Autoplay&&) noexcept;

    // Once per frame, before the frame is drawn: sends this frame's touches through the director.
    void beforeFrame();

    // What a finger would tap on the screen shown now, if anything.
    static std::optional<std::pair<float, float>> chooseTap();
    // The same with `player` choosing on the round (null: the hint's group).
    static std::optional<std::pair<float, float>> chooseTap(Player* player);

private:
    // Frames between two looks at the screen, and how long a finger rests before it lifts.
    static constexpr long LOOK_EVERY = 60;
    static constexpr long HOLD = 3;

    std::unique_ptr<Player> player;
    long frame = 0;
    long nextLook = LOOK_EVERY;
    // Where the finger rests while `holding`. Plain members rather than an optional: GCC's sanitizer build
    // takes the copy of a disengaged optional for a read of uninitialised memory.
    bool holding = false;
    std::pair<float, float> heldAt{0.0f, 0.0f};
    long liftAt = 0;
};
