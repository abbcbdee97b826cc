// The game's sound effects as the resource build made them: each is a well-formed MP3 whose decoded sound
// has the length its moment needs, leaves headroom and starts and ends in silence; and the script that makes
// them rejects broken recipes by name and gives the same bytes every time.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "RunTool.h"
#include "support/Scratch.h"

namespace {

using testtools::runTool;
using testtools::ToolRun;

// No effect of a casual game needs more; anything larger is a broken build, not a sound.
constexpr size_t kMaxFileBytes = 1 << 20;

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::string bytes;
    char chunk[4096];
    while (in && bytes.size() <= kMaxFileBytes) {
        in.read(chunk, sizeof chunk);
        bytes.append(chunk, static_cast<size_t>(in.gcount()));
    }
    return bytes;
}

std::string scratch(const std::string& name) {
    return testscratch::folder("tools-scratch", "sounds-" + name);
}

std::string soundPath(const std::string& name) {
    return std::string(QUARVEL_BINARY_DIR) + "/res/base/sounds/" + name + ".mp3";
}

uint8_t byteAt(const std::string& bytes, size_t at) {
    return static_cast<uint8_t>(bytes[at]);
}

// What walking the MPEG frames of a file found.
struct FrameWalk {
    std::string error;  // empty when every byte after the tag belongs to a whole frame
    int frames = 0;
    int sampleRate = 0;
    double seconds = 0;  // frames times samples per frame: the encoder's delay and padding included
};

// Skips an ID3v2 tag, then requires MPEG audio frames back to back up to the end (or an ID3v1 tag there).
FrameWalk walkFrames(const std::string& bytes) {
    FrameWalk walk;
    size_t at = 0;
    if (bytes.size() >= 10 && bytes.compare(0, 3, "ID3") == 0) {
        // The tag's size is syncsafe: 7 bits a byte, the high bit always clear.
        uint32_t size = 0;
        for (size_t i = 6; i < 10; ++i) {
            if (byteAt(bytes, i) & 0x80) {
                walk.error = "ID3 size is not syncsafe";
                return walk;
            }
            size = (size << 7) | byteAt(bytes, i);
        }
        if (size > bytes.size() - 10) {
            walk.error = "ID3 tag is longer than the file";
            return walk;
        }
        at = 10 + size;
    }
    size_t end = bytes.size();
    if (end - at >= 128 && bytes.compare(end - 128, 3, "TAG") == 0) {
        end -= 128;
    }
    // Bitrates in kbit/s by index, for MPEG-1 and for MPEG-2/2.5 layer III.
    static const int kBitrates[2][16] = {
        {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 0},
        {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160, 0}};
    static const int kRates[3] = {44100, 48000, 32000};
    long samples = 0;
    while (at < end) {
        if (end - at < 4) {
            walk.error = "truncated frame header at byte " + std::to_string(at);
            return walk;
        }
        const uint32_t header = (uint32_t{byteAt(bytes, at)} << 24) |
                                (uint32_t{byteAt(bytes, at + 1)} << 16) |
                                (uint32_t{byteAt(bytes, at + 2)} << 8) | byteAt(bytes, at + 3);
        const uint32_t version = (header >> 19) & 3;  // 3 = MPEG-1, 2 = MPEG-2, 0 = MPEG-2.5
        const uint32_t layer = (header >> 17) & 3;    // 1 = layer III
        const uint32_t bitrateIndex = (header >> 12) & 15;
        const uint32_t rateIndex = (header >> 10) & 3;
        if ((header & 0xFFE00000u) != 0xFFE00000u || version == 1 || layer != 1 || bitrateIndex == 0 ||
            bitrateIndex == 15 || rateIndex == 3) {
            walk.error = "no layer III frame header at byte " + std::to_string(at);
            return walk;
        }
        const bool mpeg1 = version == 3;
        const int divisor = version == 3 ? 1 : (version == 2 ? 2 : 4);
        const int rate = kRates[rateIndex] / divisor;
        const int samplesPerFrame = mpeg1 ? 1152 : 576;
        const int bitrate = kBitrates[mpeg1 ? 0 : 1][bitrateIndex] * 1000;
        const size_t length = static_cast<size_t>(samplesPerFrame / 8 * bitrate / rate) + ((header >> 9) & 1);
        if (length > end - at) {
            walk.error = "frame at byte " + std::to_string(at) + " runs past the end";
            return walk;
        }
        if (walk.sampleRate != 0 && walk.sampleRate != rate) {
            walk.error = "sample rate changes at byte " + std::to_string(at);
            return walk;
        }
        walk.sampleRate = rate;
        walk.frames += 1;
        samples += samplesPerFrame;
        at += length;
    }
    walk.seconds = walk.sampleRate == 0 ? 0 : static_cast<double>(samples) / walk.sampleRate;
    return walk;
}

uint32_t littleEndian(const std::string& bytes, size_t at, int count) {
    uint32_t value = 0;
    for (int i = count - 1; i >= 0; --i) {
        value = (value << 8) | byteAt(bytes, at + static_cast<size_t>(i));
    }
    return value;
}

// The decoded sound: 16-bit mono samples.
struct Pcm {
    std::string error;
    int sampleRate = 0;
    std::vector<int16_t> samples;
};

// Reads a 16-bit mono PCM WAV, walking its chunks with every size checked against what is left.
Pcm readWav(const std::string& bytes) {
    Pcm pcm;
    if (bytes.size() < 12 || bytes.compare(0, 4, "RIFF") != 0 || bytes.compare(8, 4, "WAVE") != 0) {
        pcm.error = "not a RIFF WAVE file";
        return pcm;
    }
    size_t at = 12;
    bool haveFormat = false;
    while (bytes.size() - at >= 8) {
        const std::string id = bytes.substr(at, 4);
        const uint32_t size = littleEndian(bytes, at + 4, 4);
        at += 8;
        if (size > bytes.size() - at) {
            pcm.error = "chunk " + id + " is longer than the file";
            return pcm;
        }
        if (id == "fmt ") {
            if (size < 16 || littleEndian(bytes, at, 2) != 1 || littleEndian(bytes, at + 2, 2) != 1 ||
                littleEndian(bytes, at + 14, 2) != 16) {
                pcm.error = "not 16-bit mono PCM";
                return pcm;
            }
            pcm.sampleRate = static_cast<int>(littleEndian(bytes, at + 4, 4));
            haveFormat = true;
        } else if (id == "data") {
            if (!haveFormat) {
                pcm.error = "data before fmt";
                return pcm;
            }
            for (size_t i = 0; i + 1 < size; i += 2) {
                pcm.samples.push_back(static_cast<int16_t>(littleEndian(bytes, at + i, 2)));
            }
            return pcm;
        }
        at += size + (size & 1);
    }
    pcm.error = "no data chunk";
    return pcm;
}

// Decodes with lame, which also drops the encoder's delay and padding, so the length is the sound's own.
Pcm decode(const std::string& mp3, const std::string& wav) {
    const ToolRun run = runTool("/usr/bin/env", {"lame", "--decode", "--quiet", mp3, wav});
    if (run.status != 0) {
        Pcm failed;
        failed.error = "lame --decode failed: " + run.output;
        return failed;
    }
    return readWav(readFile(wav));
}

double decibels(const int peak) {
    return 20.0 * std::log10(std::max(peak, 1) / 32768.0);
}

TEST(SoundFiles, EachEffectIsAnMp3OfTheLengthItsMomentNeedsWithHeadroomAndSilentEnds) {
    struct Case {
        const char* name;
        double minSeconds, maxSeconds;
    };
    const std::string dir = scratch("decoded");
    for (const Case c : {Case{"button", 0.08, 0.16},
                         {"bubble_hit", 0.15, 0.25},
                         {"fall", 0.06, 0.14},
                         {"game_win", 1.2, 1.8},
                         {"game_end", 1.2, 1.8}}) {
        SCOPED_TRACE(c.name);
        const std::string bytes = readFile(soundPath(c.name));
        ASSERT_FALSE(bytes.empty()) << soundPath(c.name);
        ASSERT_LE(bytes.size(), kMaxFileBytes);

        const FrameWalk walk = walkFrames(bytes);
        ASSERT_EQ(walk.error, "");
        EXPECT_EQ(walk.sampleRate, 44100);

        const Pcm pcm = decode(soundPath(c.name), dir + "/" + c.name + ".wav");
        ASSERT_EQ(pcm.error, "");
        ASSERT_EQ(pcm.sampleRate, 44100);
        const double seconds = static_cast<double>(pcm.samples.size()) / pcm.sampleRate;
        EXPECT_GE(seconds, c.minSeconds);
        EXPECT_LE(seconds, c.maxSeconds);
        // The frames hold the sound plus the encoder's delay, its padding and one header frame: a frame
        // count far beyond the decoded length would mean junk frames the game's decoder plays as noise.
        EXPECT_GE(walk.seconds, seconds);
        EXPECT_LE(walk.seconds, seconds + 4 * 1152.0 / 44100);

        int peak = 0;
        for (const int16_t s : pcm.samples) {
            peak = std::max(peak, std::abs(static_cast<int>(s)));
        }
        // Mixed over each other in a group of pops these must not clip: about -3 dBFS, never above -1.
        EXPECT_LE(decibels(peak), -1.0) << "peak " << peak;
        EXPECT_GE(decibels(peak), -12.0) << "peak " << peak << ": too quiet to hear over the music";

        // Fades in and out keep the first and last milliseconds near silence, so nothing clicks.
        const size_t edge = static_cast<size_t>(pcm.sampleRate / 1000);
        ASSERT_GT(pcm.samples.size(), 2 * edge);
        EXPECT_LE(std::abs(static_cast<int>(pcm.samples.front())), 330);
        EXPECT_LE(std::abs(static_cast<int>(pcm.samples.back())), 330);
        int startPeak = 0;
        int endPeak = 0;
        for (size_t i = 0; i < edge; ++i) {
            startPeak = std::max(startPeak, std::abs(static_cast<int>(pcm.samples[i])));
            endPeak = std::max(endPeak, std::abs(static_cast<int>(pcm.samples[pcm.samples.size() - 1 - i])));
        }
        EXPECT_LE(startPeak, peak / 2) << "the sound starts at full level";
        EXPECT_LE(endPeak, peak / 4) << "the sound is cut off at the end";
    }
}

TEST(SoundFiles, FrameWalkRejectsWhatIsNotWholeMp3Frames) {
    const std::string good = readFile(soundPath("fall"));
    ASSERT_TRUE(walkFrames(good).error.empty());
    std::string id3 = std::string("ID3\x04\x00\x00\x00\x00\x00\x05", 10) + "abcde" + good;
    EXPECT_EQ(walkFrames(id3).error, "");
    struct Case {
        const char* what;
        std::string bytes;
    };
    const Case cases[] = {
        {"text", "not an mp3 at all"},
        {"cut mid-frame", good.substr(0, good.size() - 7)},
        {"junk after frames", good + "xyz!"},
        {"ID3 longer than file", std::string("ID3\x04\x00\x00\x00\x7f\x7f\x7f", 10) + good},
        {"ID3 size not syncsafe", std::string("ID3\x04\x00\x00\x00\x00\x80\x00", 10) + good},
    };
    for (const Case& c : cases) {
        EXPECT_NE(walkFrames(c.bytes).error, "") << c.what;
    }
}

std::string makeSound(const std::string& recipe, const std::string& output, ToolRun* run) {
    *run = runTool("/usr/bin/env",
                   {"bash", std::string(QUARVEL_SOURCE_DIR) + "/scripts/make-sound.sh", recipe, output});
    return readFile(output);
}

TEST(SoundFiles, ScriptGivesTheSameBytesEachTime) {
    const std::string dir = scratch("repeat");
    const std::string recipe = std::string(QUARVEL_SOURCE_DIR) + "/assets/sounds/bubble_hit.sox";
    ToolRun first;
    ToolRun second;
    const std::string a = makeSound(recipe, dir + "/a.mp3", &first);
    const std::string b = makeSound(recipe, dir + "/b.mp3", &second);
    ASSERT_EQ(first.status, 0) << first.output;
    ASSERT_EQ(second.status, 0) << second.output;
    ASSERT_FALSE(a.empty());
    EXPECT_TRUE(a == b) << "the noise or the dither is not seeded";
    EXPECT_TRUE(a == readFile(soundPath("bubble_hit")));
}

TEST(SoundFiles, BrokenRecipesFailWithTheirNameAndLeaveNoOutput) {
    struct Case {
        const char* name;
        const char* recipe;
        const char* message;
    };
    const Case cases[] = {
        {"unknown", "voice synth 0.1 sine 440\nmix gain -3\n", "line 2: unknown line kind 'mix'"},
        {"nomaster", "# only a voice\nvoice synth 0.1 sine 440\n", "no master line"},
        {"novoice", "master gain -3\n", "line 1: the master line needs at least one voice"},
        {"notsynth", "voice vol 0.5\nmaster gain -3\n", "line 1: a voice starts with synth"},
        {"afterwards", "voice synth 0.1 sine 440\nmaster gain -3\nvoice synth 0.1 sine 220\n",
         "line 3: nothing may follow the master line"},
        {"soxerror", "voice synth 0.1 nosuchwave 440\nmaster gain -3\n", "line 1: sox failed"},
        {"clipping", "voice synth 0.1 sine 440\nmaster gain 12\n", "line 2: sox clipped samples"},
    };
    const std::string dir = scratch("broken");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string recipe = dir + "/" + c.name + ".sox";
        std::ofstream(recipe, std::ios::binary) << c.recipe;
        const std::string output = dir + "/" + c.name + ".mp3";
        ToolRun run;
        EXPECT_TRUE(makeSound(recipe, output, &run).empty());
        EXPECT_NE(run.status, 0);
        EXPECT_NE(run.output.find(std::string("make-sound: ") + c.name + ": " + c.message), std::string::npos)
            << run.output;
    }
}

}  // namespace
