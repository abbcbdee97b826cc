// The game's only way to make noise: the player's music and sound switches over the engine's audio player,
// and a guard that starts the same effect at most once in 200 ms, so that a large group popping at once
// does not stack dozens of identical sounds. Called by the screens, the blocks and the launch.
#pragma once

#include <string>
#include <vector>

class MusicControl {
public:
    struct Played {
        std::string name;
        int start = 0;  // SystemTime::curSystemTime() when the effect was started
    };

    static void init();

    static void setSoundOpen(bool on);
    static bool isSoundOpen();
    // Stops the music, and plays the current piece again when the switch is on.
    static void setMusicOpen(bool on);
    static bool isMusicOpen();

    // "base/music/" + name, looping; an empty name or the switch off plays nothing.
    static void playMusic(const std::string& name);
    // The application goes to the background: the music stops but stays loaded.
    static void stopAll();
    // Back from the background: the current piece starts again.
    static void resumeAll();
    // "base/sounds/" + name, once, unless the same effect started less than 200 ms ago.
    static void playSound(const std::string& name);

    // Back to the state at launch, for tests.
    static void reset();

    static bool soundOpen;
    static bool musicOpen;
    static std::string musicName;
    static std::vector<Played> playList;

private:
    static void startMusic();
};
