// Sound through Web Audio: the browser decodes the game's MP3 files itself, each once, from the packed
// resources; effects go through one gain (the effects volume), the background piece through its own.
// Browsers start audio only after the player has touched the page: the first touch to end (a phone counts a
// touch as a gesture when the finger lifts), click or key unlocks it.
#pragma once

#include <string>

#include "engine/AudioPlayer.h"

namespace engine {

class WebAudioPlayer : public AudioPlayer {
public:
    void playEffect(const std::string& path, bool loop) override;
    void playBackgroundMusic(const std::string& path, bool loop) override;
    void stopBackgroundMusic(bool releaseData) override;
    void setEffectsVolume(float volume) override;

    // Called from the input handlers, inside the player's gesture.
    static void unlock();
};

}  // namespace engine
