// The quarvel executable in a window on the private X server: it plays on the player's own records (not on
// a temporary folder as a headless run does), and a sound device that cannot be opened costs one line.
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "XvfbServer.h"
#include "support/PausedShots.h"
#include "support/RunProgram.h"

namespace fs = std::filesystem;

TEST(QuarvelWindow, PlaysOnThePlayersRecordsAndSaysOnceThatThereIsNoSound) {
    const std::string& error = windowed_test::XvfbServer::startError();
    ASSERT_TRUE(error.empty()) << error;
    const std::string dir = std::string(QUARVEL_BINARY_DIR) + "/windowed-scratch/quarvel";
    fs::remove_all(dir);
    fs::create_directories(dir + "/tmp");

    // The name of an ALSA device that exists nowhere: ALSA then prints its own errors as it would on a
    // machine without a sound card.
    const runprogram::Outcome outcome =
        runprogram::run({QUARVEL_EXECUTABLE, "--frames", "30"},
                        {"XDG_DATA_HOME=" + dir + "/xdg", "XDG_CONFIG_HOME=" + dir + "/config",
                         "TMPDIR=" + dir + "/tmp", "SDL_AUDIODRIVER=alsa", "AUDIODEV=quarvel-no-such-device"},
                        dir + "/output.txt");
    ASSERT_EQ(outcome.status, 0) << outcome.output;
    EXPECT_TRUE(fs::is_regular_file(dir + "/xdg/quarvel/settings.qvs")) << outcome.output;
    EXPECT_TRUE(fs::is_empty(dir + "/tmp"));
    EXPECT_EQ(outcome.output.find("fresh records"), std::string::npos) << outcome.output;

    size_t soundLines = 0;
    for (size_t at = outcome.output.find("[audio]"); at != std::string::npos;
         at = outcome.output.find("[audio]", at + 1)) {
        ++soundLines;
    }
    EXPECT_EQ(soundLines, 1u) << outcome.output;
    EXPECT_NE(outcome.output.find("[audio] no audio device, playing silently"), std::string::npos)
        << outcome.output;
    EXPECT_EQ(outcome.output.find("ALSA lib"), std::string::npos) << outcome.output;
    // The window, the sound, the surface; the transport's diagnostics (no command server runs here) aside.
    size_t lines = 0;
    for (size_t start = 0, end = 0; (end = outcome.output.find('\n', start)) != std::string::npos;
         start = end + 1) {
        lines += outcome.output.compare(start, 14, "[HttpManager] ") == 0 ? 0 : 1;
    }
    EXPECT_EQ(lines, 3u) << outcome.output;
}

namespace {

// The size the window opened at, from the backend's line "[windowed] window WxH, ...".
std::string openedSize(const std::string& output) {
    const std::string mark = "[windowed] window ";
    const size_t at = output.find(mark);
    if (at == std::string::npos) {
        return "";
    }
    const size_t start = at + mark.size();
    return output.substr(start, output.find(',', start) - start);
}

std::string readAll(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

}  // namespace

TEST(QuarvelWindow, StartsAtASizeThatFitsTheDisplayAndThenAtTheSizeLeftLastTime) {
    struct Case {
        const char* screen;
        const char* fitted;
    };
    for (const Case c : {Case{"1366x768x24", "460x691"}, Case{"2560x1440x24", "864x1296"}}) {
        SCOPED_TRACE(c.screen);
        windowed_test::XvfbScreen screen(c.screen);
        ASSERT_TRUE(screen.error().empty()) << screen.error();
        const std::string dir = std::string(QUARVEL_BINARY_DIR) + "/windowed-scratch/fit";
        fs::remove_all(dir);
        fs::create_directories(dir);
        const std::string windowFile = dir + "/config/quarvel/window";
        const auto run = [&](std::vector<std::string> extra) {
            std::vector<std::string> argv = {QUARVEL_EXECUTABLE, "--frames", "3"};
            argv.insert(argv.end(), extra.begin(), extra.end());
            return runprogram::run(argv,
                                   {"DISPLAY=" + screen.display(), "XDG_DATA_HOME=" + dir + "/data",
                                    "XDG_CONFIG_HOME=" + dir + "/config"},
                                   dir + "/output.txt");
        };

        runprogram::Outcome outcome = run({});
        ASSERT_EQ(outcome.status, 0) << outcome.output;
        EXPECT_EQ(openedSize(outcome.output), c.fitted) << outcome.output;
        EXPECT_EQ(readAll(windowFile), std::string(c.fitted) + "\n");

        // A size the player left is kept, whatever its aspect: the picture gets bars.
        std::ofstream(windowFile, std::ios::trunc) << "900x600\n";
        outcome = run({});
        EXPECT_EQ(openedSize(outcome.output), "900x600") << outcome.output;

        std::ofstream(windowFile, std::ios::trunc) << "900x6000000\n";
        outcome = run({});
        EXPECT_EQ(openedSize(outcome.output), c.fitted) << outcome.output;

        // Asked for, a size is exactly that, and not kept as the player's.
        std::ofstream(windowFile, std::ios::trunc) << "900x600\n";
        outcome = run({"--size", "320x480"});
        EXPECT_EQ(openedSize(outcome.output), "320x480") << outcome.output;
        EXPECT_EQ(readAll(windowFile), "900x600\n");
        fs::remove_all(dir);
    }
}

// A window's picture is gone once shown, so the host keeps each frame it draws: the one before the
// background is what the paused frame dims.
TEST(QuarvelWindow, ShowsTheLastFrameDimmedWhileInTheBackground) {
    const std::string& error = windowed_test::XvfbServer::startError();
    ASSERT_TRUE(error.empty()) << error;
    const std::string dir = std::string(QUARVEL_BINARY_DIR) + "/windowed-scratch/paused";
    fs::remove_all(dir);
    fs::create_directories(dir);
    std::ofstream(dir + "/paused.txt") << pausedshots::script(dir);
    const runprogram::Outcome outcome = runprogram::run(
        {QUARVEL_EXECUTABLE, "--size", "320x480", "--frames", "250", "--script", dir + "/paused.txt"},
        {"XDG_DATA_HOME=" + dir + "/xdg", "XDG_CONFIG_HOME=" + dir + "/config"}, dir + "/output.txt");
    ASSERT_EQ(outcome.status, 0) << outcome.output;
    pausedshots::check(dir);
}
