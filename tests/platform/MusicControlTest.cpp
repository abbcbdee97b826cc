// The sound switches and the repeat guard, on the virtual clock (1/60 s a frame) with the recording player.
#include "platform/MusicControl.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "data/SystemTime.h"
#include "engine/AudioPlayer.h"
#include "engine/Clock.h"
#include "engine/FileUtils.h"
#include "support/TestWorld.h"

namespace {

using Kind = engine::RecordingAudioPlayer::Kind;

// A clock and a player of the test's own, no engine; the resource root only shows in the paths played.
class Sound : public testworld::WorldTest {
protected:
    testworld::Options worldOptions() const override {
        testworld::Options options;
        options.engine = false;
        options.resources = "/res";
        return options;
    }

    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(WorldTest::SetUp());
        engine::Clock::install(&clock_);
        engine::AudioPlayer::install(&player_);
        SystemTime::curSystemTime();  // the run-time clock starts at frame 0
    }
    void TearDown() override {
        WorldTest::TearDown();
        engine::AudioPlayer::install(nullptr);
        engine::Clock::install(nullptr);
    }

    void advanceTo(int frame) {
        while (clock_.frames() < frame) {
            clock_.advanceFrame();
        }
    }
    // The effects played, by path.
    std::vector<std::string> effects() const {
        std::vector<std::string> paths;
        for (const auto& call : player_.calls()) {
            if (call.kind == Kind::Effect) {
                paths.push_back(call.path);
            }
        }
        return paths;
    }

    engine::VirtualClock clock_{1700000000};
    engine::RecordingAudioPlayer player_;
};

TEST_F(Sound, TheSameEffectStartsAtMostOnceIn200Milliseconds) {
    struct Request {
        int frame;  // 1/60 s each
        const char* name;
        bool plays;
    };
    const std::vector<Request> requests = {
        {0, "bubble_hit.mp3", true},   {0, "fall.mp3", true},
        {4, "bubble_hit.mp3", false},  {9, "bubble_hit.mp3", false},  // 150 ms after the first
        {11, "fall.mp3", false},                                      // 183 ms
        {12, "fall.mp3", true},        // exactly 200 ms: the old entry has gone
        {15, "bubble_hit.mp3", true},  // 250 ms after the first
        {15, "bubble_hit.mp3", false},
    };
    for (const Request& r : requests) {
        SCOPED_TRACE(std::to_string(r.frame) + " " + r.name);
        advanceTo(r.frame);
        const size_t before = effects().size();
        MusicControl::playSound(r.name);
        ASSERT_EQ(effects().size(), before + (r.plays ? 1 : 0));
        if (r.plays) {
            EXPECT_EQ(effects().back(), std::string("/res/base/sounds/") + r.name);
            const auto& last = player_.calls().back();
            EXPECT_EQ(last.kind, Kind::EffectsVolume);
            EXPECT_FLOAT_EQ(last.volume, 10.0f);
            EXPECT_FALSE(player_.calls()[player_.calls().size() - 2].loop) << "effects play once";
        }
    }
    // Entries older than 200 ms leave the list at the next request.
    advanceTo(60);
    MusicControl::playSound("button.mp3");
    ASSERT_EQ(MusicControl::playList.size(), 1u);
    EXPECT_EQ(MusicControl::playList[0].name, "button.mp3");
}

TEST_F(Sound, WithTheSwitchOffNothingPlaysAndTheListStays) {
    MusicControl::playSound("button.mp3");
    const std::vector<MusicControl::Played> before = MusicControl::playList;
    MusicControl::setSoundOpen(false);
    EXPECT_FALSE(MusicControl::isSoundOpen());
    advanceTo(30);
    player_.clear();
    MusicControl::playSound("fall.mp3");
    EXPECT_TRUE(player_.calls().empty());
    ASSERT_EQ(MusicControl::playList.size(), before.size());
    EXPECT_EQ(MusicControl::playList[0].name, before[0].name);
    EXPECT_EQ(MusicControl::playList[0].start, before[0].start);
}

TEST_F(Sound, MusicFollowsItsSwitchAndTheBackground) {
    // No piece is named: switching music on stops what played and starts nothing.
    MusicControl::setMusicOpen(true);
    ASSERT_EQ(player_.calls().size(), 1u);
    EXPECT_EQ(player_.calls()[0].kind, Kind::StopMusic);
    EXPECT_TRUE(player_.calls()[0].loop) << "its data is released";

    player_.clear();
    MusicControl::playMusic("theme.mp3");
    MusicControl::stopAll();
    MusicControl::resumeAll();
    MusicControl::setMusicOpen(false);
    const std::vector<std::pair<Kind, std::string>> expected = {
        {Kind::StopMusic, ""}, {Kind::Music, "/res/base/music/theme.mp3"},  // playMusic
        {Kind::StopMusic, ""},                                              // stopAll keeps the data
        {Kind::StopMusic, ""}, {Kind::Music, "/res/base/music/theme.mp3"},  // resumeAll
        {Kind::StopMusic, ""},                                              // switched off
    };
    ASSERT_EQ(player_.calls().size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(player_.calls()[i].kind, expected[i].first);
        EXPECT_EQ(player_.calls()[i].path, expected[i].second);
    }
    EXPECT_TRUE(player_.calls()[1].loop) << "music loops";
    EXPECT_FALSE(player_.calls()[2].loop) << "the background keeps the piece loaded";
    EXPECT_EQ(MusicControl::musicName, "theme.mp3");
}

}  // namespace
