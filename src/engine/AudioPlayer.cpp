/*
 * Routes audio calls to whichever player is installed, with a silent one as the fallback, so
 * callers of current() need no null check. The recording player turns each call into an entry of
 * one list, which keeps the order across all kinds of call.
 */
#include "engine/AudioPlayer.h"

namespace engine {

namespace {

class SilentAudioPlayer : public AudioPlayer {
public:
    void playEffect(const std::string&, bool) override {}
    void playBackgroundMusic(const std::string&, bool) override {}
    void stopBackgroundMusic(bool) override {}
    void setEffectsVolume(float) override {}
};

AudioPlayer*& installed() {
    static AudioPlayer* player = nullptr;
    return player;
}

}  // namespace

AudioPlayer& AudioPlayer::current() {
    // Static, so the returned reference stays valid after the call.
    static SilentAudioPlayer silent;
    return installed() ? *installed() : silent;
}

void AudioPlayer::install(AudioPlayer* player) {
    // Only the pointer is kept: the caller must install another player or nullptr before
    // destroying this one.
    installed() = player;
}

void RecordingAudioPlayer::playEffect(const std::string& path, bool loop) {
    calls_.push_back(Call{Kind::Effect, path, loop, 0.0f});
}

void RecordingAudioPlayer::playBackgroundMusic(const std::string& path, bool loop) {
    calls_.push_back(Call{Kind::Music, path, loop, 0.0f});
}

void RecordingAudioPlayer::stopBackgroundMusic(bool releaseData) {
    calls_.push_back(Call{Kind::StopMusic, std::string(), releaseData, 0.0f});
}

void RecordingAudioPlayer::setEffectsVolume(float volume) {
    calls_.push_back(Call{Kind::EffectsVolume, std::string(), false, volume});
}

}  // namespace engine
