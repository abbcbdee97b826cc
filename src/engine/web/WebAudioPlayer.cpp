#include "engine/web/WebAudioPlayer.h"

#include <algorithm>

// The page's side (web/audio.js): one Web Audio context for the page, made on first use, and the pieces
// decoded by the browser, kept by path.
extern "C" {
void quarvel_audio_effect(const char* path, int loop);
void quarvel_audio_music(const char* path, int loop);
void quarvel_audio_stop(int release);
void quarvel_audio_volume(double volume);
void quarvel_audio_unlock();
}

namespace engine {

void WebAudioPlayer::playEffect(const std::string& path, const bool loop) {
    quarvel_audio_effect(path.c_str(), loop ? 1 : 0);
}

void WebAudioPlayer::playBackgroundMusic(const std::string& path, const bool loop) {
    quarvel_audio_music(path.c_str(), loop ? 1 : 0);
}

void WebAudioPlayer::stopBackgroundMusic(const bool releaseData) {
    quarvel_audio_stop(releaseData ? 1 : 0);
}

void WebAudioPlayer::setEffectsVolume(const float volume) {
    quarvel_audio_volume(static_cast<double>(std::clamp(volume, 0.0f, 1.0f)));
}

void WebAudioPlayer::unlock() {
    quarvel_audio_unlock();
}

}  // namespace engine
