#include "engine/sdl/SdlAudioPlayer.h"

#include <SDL.h>
#include <SDL_mixer.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "engine/Log.h"

namespace engine {

namespace {

constexpr const char* kTag = "audio";
constexpr int kFrequency = 44100;
constexpr int kStereo = 2;
constexpr int kChunkSize = 1024;
constexpr int kChannels = 16;

// The sound libraries SDL probes (ALSA above all) print their own errors straight to standard error: eight
// lines on a machine without a sound card, before SDL even reports. The player's one log line says the
// same with SDL's reason, so standard error is pointed at /dev/null while the device is opened.
class QuietStandardError {
public:
    QuietStandardError() {
        std::fflush(stderr);
        saved_ = ::fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 0);
        const int sink = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
        if (saved_ >= 0 && sink >= 0) {
            ::dup2(sink, STDERR_FILENO);
        }
        if (sink >= 0) {
            ::close(sink);
        }
    }
    ~QuietStandardError() {
        std::fflush(stderr);
        if (saved_ >= 0) {
            ::dup2(saved_, STDERR_FILENO);
            ::close(saved_);
        }
    }
    QuietStandardError(const QuietStandardError&) = delete;
    QuietStandardError& operator=(const QuietStandardError&) = delete;

private:
    int saved_ = -1;
};

}  // namespace

SdlAudioPlayer::SdlAudioPlayer() {
    std::string problem;
    {
        const QuietStandardError quiet;
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
            problem = SDL_GetError();
        } else {
            subsystemStarted_ = true;
            // Decoders that are built in need no loading; a missing one only means its files will not load.
            Mix_Init(MIX_INIT_MP3 | MIX_INIT_OGG);
            if (Mix_OpenAudio(kFrequency, MIX_DEFAULT_FORMAT, kStereo, kChunkSize) != 0) {
                problem = Mix_GetError();
            } else {
                open_ = true;
            }
        }
    }
    if (!open_) {
        Log::write(kTag, "no audio device, playing silently: %s", problem.c_str());
        return;
    }
    Mix_AllocateChannels(kChannels);
    Mix_Volume(-1, MIX_MAX_VOLUME);
}

SdlAudioPlayer::~SdlAudioPlayer() {
    if (open_) {
        Mix_HaltChannel(-1);
        Mix_HaltMusic();
        for (const auto& entry : effects_) {
            if (entry.second) {
                Mix_FreeChunk(entry.second);
            }
        }
        if (music_) {
            Mix_FreeMusic(music_);
        }
        Mix_CloseAudio();
    }
    if (subsystemStarted_) {
        Mix_Quit();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
}

Mix_Chunk* SdlAudioPlayer::effect(const std::string& path) {
    const auto found = effects_.find(path);
    if (found != effects_.end()) {
        return found->second;
    }
    Mix_Chunk* const chunk = Mix_LoadWAV(path.c_str());
    if (!chunk) {
        Log::write(kTag, "cannot load effect %s: %s", path.c_str(), Mix_GetError());
    }
    effects_.emplace(path, chunk);
    return chunk;
}

void SdlAudioPlayer::playEffect(const std::string& path, bool loop) {
    if (!open_) {
        return;
    }
    Mix_Chunk* const chunk = effect(path);
    if (chunk) {
        // With every channel busy the effect is dropped: a missed click beats cutting one short.
        Mix_PlayChannel(-1, chunk, loop ? -1 : 0);
    }
}

void SdlAudioPlayer::playBackgroundMusic(const std::string& path, bool loop) {
    if (!open_) {
        return;
    }
    if (music_ && musicPath_ != path) {
        Mix_FreeMusic(music_);
        music_ = nullptr;
        musicPath_.clear();
    }
    if (!music_) {
        music_ = Mix_LoadMUS(path.c_str());
        if (!music_) {
            Log::write(kTag, "cannot load music %s: %s", path.c_str(), Mix_GetError());
            return;
        }
        musicPath_ = path;
    }
    if (Mix_PlayMusic(music_, loop ? -1 : 0) != 0) {
        Log::write(kTag, "cannot play music %s: %s", path.c_str(), Mix_GetError());
    }
}

void SdlAudioPlayer::stopBackgroundMusic(bool releaseData) {
    if (!open_) {
        return;
    }
    Mix_HaltMusic();
    if (releaseData && music_) {
        Mix_FreeMusic(music_);
        music_ = nullptr;
        musicPath_.clear();
    }
}

void SdlAudioPlayer::setEffectsVolume(float volume) {
    // NaN compares false both ways, so it lands on silence rather than on an undefined conversion.
    effectsVolume_ = volume > 0.0f ? std::min(volume, 1.0f) : 0.0f;
    if (open_) {
        Mix_Volume(-1, static_cast<int>(std::lround(effectsVolume_ * MIX_MAX_VOLUME)));
    }
}

}  // namespace engine
