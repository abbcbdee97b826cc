/*
 * Plays one looping music track and short sound effects, each behind its own switch. The music
 * paths meet in startMusic(), which stops the current track and starts musicName if music is on;
 * the name is remembered while music is off or stopped, so it can start again later. Effects pass
 * through playList, which suppresses quick repeats of the same name.
 */
#include "platform/MusicControl.h"

#include <algorithm>

#include "data/SystemTime.h"
#include "engine/AudioPlayer.h"
#include "engine/FileUtils.h"

namespace {

constexpr int kRepeatGuardMillis = 200;
// Above full volume on purpose: the engine's player clamps it, so effects always play at full volume.
constexpr float kEffectsVolume = 10.0f;

engine::AudioPlayer& player() {
    return engine::AudioPlayer::current();
}

}  // namespace

bool MusicControl::soundOpen = true;
bool MusicControl::musicOpen = true;
std::string MusicControl::musicName;
std::vector<MusicControl::Played> MusicControl::playList;

void MusicControl::init() {}

void MusicControl::setSoundOpen(bool on) {
    soundOpen = on;
}

bool MusicControl::isSoundOpen() {
    return soundOpen;
}

void MusicControl::setMusicOpen(bool on) {
    musicOpen = on;
    // Replaying the remembered name applies the switch at once: off stops the track, on starts it
    // again.
    playMusic(musicName);
}

bool MusicControl::isMusicOpen() {
    return musicOpen;
}

void MusicControl::playMusic(const std::string& name) {
    musicName = name;
    startMusic();
}

void MusicControl::stopAll() {
    player().stopBackgroundMusic(false);
}

void MusicControl::resumeAll() {
    startMusic();
}

void MusicControl::startMusic() {
    player().stopBackgroundMusic(true);
    if (musicOpen && !musicName.empty()) {
        player().playBackgroundMusic(engine::FileUtils::fullPathForFilename("base/music/" + musicName), true);
    }
}

void MusicControl::playSound(const std::string& name) {
    if (!soundOpen) {
        return;
    }
    const int now = SystemTime::curSystemTime();
    // Drops expired entries first, so the list stays short: a sound started at 1000 still blocks
    // its name at 1199 but not at 1200.
    playList.erase(
        std::remove_if(playList.begin(), playList.end(),
                       [now](const Played& played) { return now - played.start >= kRepeatGuardMillis; }),
        playList.end());
    const bool recent = std::any_of(playList.begin(), playList.end(),
                                    [&name](const Played& played) { return played.name == name; });
    // A suppressed repeat does not renew the entry, so steady requests still sound about every 200
    // ms.
    if (recent) {
        return;
    }
    playList.push_back({name, now});
    player().playEffect(engine::FileUtils::fullPathForFilename("base/sounds/" + name), false);
    player().setEffectsVolume(kEffectsVolume);
}

void MusicControl::reset() {
    soundOpen = true;
    musicOpen = true;
    musicName.clear();
    playList.clear();
}
