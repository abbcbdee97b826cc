// The quarvel executable in a window on the private X server: it plays on the player's own records (not on
// a temporary folder as a headless run does), and a sound device that cannot be opened costs one line.
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "XvfbServer.h"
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
                        {"XDG_DATA_HOME=" + dir + "/xdg", "TMPDIR=" + dir + "/tmp", "SDL_AUDIODRIVER=alsa",
                         "AUDIODEV=quarvel-no-such-device"},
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
