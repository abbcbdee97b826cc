// The SDL2_mixer audio player on SDL's dummy device: effects and music really start and stop, the volume
// is clamped, missing files are reported once and play nothing, and no device at all means silence.
#include "engine/sdl/SdlAudioPlayer.h"

#include <SDL.h>
#include <SDL_mixer.h>
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/Log.h"
#include "support/Scratch.h"

namespace {

// Collects the log for the length of a test.
class LogCapture {
public:
    LogCapture() {
        engine::Log::setSink(
            [this](const std::string& tag, const std::string& line) { lines.push_back(tag + ": " + line); });
    }
    ~LogCapture() { engine::Log::setSink(engine::Log::Sink()); }

    size_t count(const std::string& needle) const {
        size_t found = 0;
        for (const std::string& line : lines) {
            found += line.find(needle) != std::string::npos ? 1 : 0;
        }
        return found;
    }

    std::vector<std::string> lines;
};

void putLittleEndian(std::string& out, uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) {
        out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
    }
}

// Two seconds of a quiet 16-bit mono tone: long enough to still be playing when the test looks.
void writeWav(const std::string& path) {
    constexpr uint32_t rate = 22050;
    constexpr uint32_t samples = rate * 2;
    std::string pcm;
    for (uint32_t i = 0; i < samples; ++i) {
        const double value = 1000.0 * std::sin(2.0 * 3.14159265 * 440.0 * i / rate);
        putLittleEndian(pcm, static_cast<uint32_t>(static_cast<int16_t>(value)) & 0xFFFF, 2);
    }
    std::string wav = "RIFF";
    putLittleEndian(wav, static_cast<uint32_t>(36 + pcm.size()), 4);
    wav += "WAVEfmt ";
    putLittleEndian(wav, 16, 4);
    putLittleEndian(wav, 1, 2);
    putLittleEndian(wav, 1, 2);
    putLittleEndian(wav, rate, 4);
    putLittleEndian(wav, rate * 2, 4);
    putLittleEndian(wav, 2, 2);
    putLittleEndian(wav, 16, 2);
    wav += "data";
    putLittleEndian(wav, static_cast<uint32_t>(pcm.size()), 4);
    wav += pcm;
    std::ofstream(path, std::ios::binary) << wav;
}

class SdlAudioPlayerTest : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        directory_ = testscratch::temporaryFolder("quarvel-audio");
        ASSERT_FALSE(directory_.empty());
        tone_ = directory_ + "/tone.wav";
        writeWav(tone_);
    }

    void TearDown() override {
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        unsetenv("AUDIODEV");
        std::filesystem::remove_all(directory_);
    }

    std::string directory_;
    std::string tone_;
};

TEST_F(SdlAudioPlayerTest, EffectsAndMusicStartAndStop) {
    engine::SdlAudioPlayer player;
    ASSERT_TRUE(player.isOpen());

    player.playEffect(tone_, false);
    EXPECT_EQ(Mix_Playing(-1), 1);
    player.playEffect(tone_, true);
    EXPECT_EQ(Mix_Playing(-1), 2);

    player.playBackgroundMusic(tone_, true);
    EXPECT_EQ(Mix_PlayingMusic(), 1);
    player.stopBackgroundMusic(false);
    EXPECT_EQ(Mix_PlayingMusic(), 0);
    // Kept loaded, so it plays again; released, it must load again and still play.
    player.playBackgroundMusic(tone_, false);
    EXPECT_EQ(Mix_PlayingMusic(), 1);
    player.stopBackgroundMusic(true);
    EXPECT_EQ(Mix_PlayingMusic(), 0);
    player.playBackgroundMusic(tone_, false);
    EXPECT_EQ(Mix_PlayingMusic(), 1);
}

TEST_F(SdlAudioPlayerTest, MissingFilesAreReportedOnceAndPlayNothing) {
    const LogCapture log;
    engine::SdlAudioPlayer player;
    ASSERT_TRUE(player.isOpen());
    const std::string missing = directory_ + "/missing.mp3";

    player.playEffect(missing, false);
    player.playEffect(missing, false);
    EXPECT_EQ(Mix_Playing(-1), 0);
    EXPECT_EQ(log.count(missing), 1u);

    player.playBackgroundMusic(tone_, true);
    player.playBackgroundMusic(missing, true);
    // The old piece does not keep playing in place of the one asked for.
    EXPECT_EQ(Mix_PlayingMusic(), 0);
    EXPECT_EQ(log.count(missing), 2u);
}

TEST_F(SdlAudioPlayerTest, EffectsVolumeIsClampedOnEveryChannel) {
    engine::SdlAudioPlayer player;
    ASSERT_TRUE(player.isOpen());
    struct Case {
        float asked;
        int mixerVolume;
    };
    for (const Case c :
         {Case{0.5f, 64}, Case{2.0f, MIX_MAX_VOLUME}, Case{-1.0f, 0}, Case{1.0f, MIX_MAX_VOLUME},
          Case{std::numeric_limits<float>::quiet_NaN(), 0}, Case{0.25f, 32}}) {
        SCOPED_TRACE(std::to_string(c.asked));
        player.setEffectsVolume(c.asked);
        for (int channel = 0; channel < Mix_AllocateChannels(-1); ++channel) {
            EXPECT_EQ(Mix_Volume(channel, -1), c.mixerVolume) << "channel " << channel;
        }
    }
}

TEST_F(SdlAudioPlayerTest, WithoutADeviceItStaysSilent) {
    setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    const LogCapture log;
    engine::SdlAudioPlayer player;
    EXPECT_FALSE(player.isOpen());
    player.playEffect(tone_, true);
    player.playBackgroundMusic(tone_, true);
    player.setEffectsVolume(0.5f);
    player.stopBackgroundMusic(true);
    EXPECT_EQ(log.lines.size(), 1u);
    EXPECT_EQ(log.count("silently"), 1u);
}

// ALSA prints its own errors to standard error when a device cannot be opened; a device of that name exists
// nowhere, so this fails the same way on every machine. Where SDL has no ALSA driver it fails earlier,
// quietly.
TEST_F(SdlAudioPlayerTest, ADeviceThatCannotOpenLeavesOnlyThePlayersOwnLine) {
    setenv("SDL_AUDIODRIVER", "alsa", 1);
    setenv("AUDIODEV", "quarvel-no-such-device", 1);
    const LogCapture log;
    const std::string errors = directory_ + "/stderr.txt";
    std::fflush(stderr);
    const int saved = dup(STDERR_FILENO);
    const int file = open(errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ASSERT_GE(saved, 0);
    ASSERT_GE(file, 0);
    dup2(file, STDERR_FILENO);
    close(file);
    bool open = true;
    {
        engine::SdlAudioPlayer player;
        open = player.isOpen();
    }
    std::fflush(stderr);
    dup2(saved, STDERR_FILENO);
    close(saved);

    EXPECT_FALSE(open);
    std::ifstream in(errors);
    const std::string printed((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(printed, "");
    EXPECT_EQ(log.lines.size(), 1u);
    EXPECT_EQ(log.count("silently"), 1u);
}

}  // namespace
