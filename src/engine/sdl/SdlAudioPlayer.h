// The windowed backend's audio player over SDL2_mixer: effects cached per path, one background piece.
// Without an audio device it logs once and stays silent, so a machine with no sound still plays.
#pragma once

#include <map>
#include <string>

#include "engine/AudioPlayer.h"

struct Mix_Chunk;
struct _Mix_Music;

namespace engine {

class SdlAudioPlayer : public AudioPlayer {
public:
    // Opens the audio device; failing that, the player is silent (see isOpen()).
    SdlAudioPlayer();
    ~SdlAudioPlayer() override;
    SdlAudioPlayer(const SdlAudioPlayer&) = delete;
    SdlAudioPlayer& operator=(const SdlAudioPlayer&) = delete;

    void playEffect(const std::string& path, bool loop) override;
    void playBackgroundMusic(const std::string& path, bool loop) override;
    void stopBackgroundMusic(bool releaseData) override;
    void setEffectsVolume(float volume) override;

    bool isOpen() const { return open_; }
    float effectsVolume() const { return effectsVolume_; }

private:
    Mix_Chunk* effect(const std::string& path);

    bool subsystemStarted_ = false;
    bool open_ = false;
    float effectsVolume_ = 1.0f;
    // A path that failed to load stays here as nullptr, so a missing file is reported once, not per play.
    std::map<std::string, Mix_Chunk*> effects_;
    _Mix_Music* music_ = nullptr;
    std::string musicPath_;
};

}  // namespace engine
