// The audio player: short effects and one looping background piece. Paths are full paths of files.
#pragma once

#include <string>
#include <vector>

namespace engine {

class AudioPlayer {
public:
    virtual ~AudioPlayer() = default;

    virtual void playEffect(const std::string& path, bool loop) = 0;
    virtual void playBackgroundMusic(const std::string& path, bool loop) = 0;
    // With `releaseData` false the piece stays loaded, so playing it again is cheap.
    virtual void stopBackgroundMusic(bool releaseData) = 0;
    // 1.0 is full volume; larger values are clamped by the player.
    virtual void setEffectsVolume(float volume) = 0;

    // The player in use; a silent one until a backend installs another.
    static AudioPlayer& current();
    // Not owned; nullptr goes back to the silent player.
    static void install(AudioPlayer* player);
};

// Plays nothing and remembers every call, in order: the headless backend's player, read by tests.
class RecordingAudioPlayer : public AudioPlayer {
public:
    enum class Kind { Effect, Music, StopMusic, EffectsVolume };
    struct Call {
        Kind kind = Kind::Effect;
        std::string path;     // Effect, Music
        bool loop = false;    // Effect, Music; for StopMusic: whether the data was released
        float volume = 0.0f;  // EffectsVolume
    };

    void playEffect(const std::string& path, bool loop) override;
    void playBackgroundMusic(const std::string& path, bool loop) override;
    void stopBackgroundMusic(bool releaseData) override;
    void setEffectsVolume(float volume) override;

    const std::vector<Call>& calls() const { return calls_; }
    void clear() { calls_.clear(); }

private:
    std::vector<Call> calls_;
};

}  // namespace engine
