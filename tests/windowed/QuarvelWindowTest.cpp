// The quarvel executable in a window on the private X server: it plays on the player's own records (not on
// a temporary folder as a headless run does), keeps its log in the player's state folder and tells the
// terminal only of problems (a sound device that cannot be opened costs one line), shows the game's icon,
// and its picture fills the window it really has, full screen or not.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "XClient.h"
#include "XvfbServer.h"
#include "engine/PngDecoder.h"
#include "support/PausedShots.h"
#include "support/RunProgram.h"
#include "support/Scratch.h"

namespace fs = std::filesystem;

TEST(QuarvelWindow, PlaysOnThePlayersRecordsAndSaysOnceThatThereIsNoSound) {
    const std::string& error = windowed_test::XvfbServer::startError();
    ASSERT_TRUE(error.empty()) << error;
    const std::string dir = testscratch::folder("windowed-scratch", "quarvel");
    fs::create_directories(dir + "/tmp");

    // The name of an ALSA device that exists nowhere: ALSA then prints its own errors as it would on a
    // machine without a sound card.
    const runprogram::Outcome outcome =
        runprogram::run({QUARVEL_EXECUTABLE, "--frames", "30"},
                        {"XDG_DATA_HOME=" + dir + "/xdg", "XDG_CONFIG_HOME=" + dir + "/config",
                         "XDG_STATE_HOME=" + dir + "/state", "TMPDIR=" + dir + "/tmp", "SDL_AUDIODRIVER=alsa",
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
    // The sound is all the terminal hears of: the window, the surface and the transport's tries (no command
    // server runs here) are the log's.
    EXPECT_EQ(outcome.lines(), 1u) << outcome.output;
}

namespace {

// The size the window opened at, from the backend's line "[windowed] window WxH, ..." in the log.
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
        const std::string dir = testscratch::folder("windowed-scratch", "fit");
        const std::string windowFile = dir + "/config/quarvel/window";
        const auto run = [&](std::vector<std::string> extra) {
            std::vector<std::string> argv = {QUARVEL_EXECUTABLE, "--frames", "3"};
            argv.insert(argv.end(), extra.begin(), extra.end());
            runprogram::Outcome outcome =
                runprogram::run(argv,
                                {"DISPLAY=" + screen.display(), "XDG_DATA_HOME=" + dir + "/data",
                                 "XDG_CONFIG_HOME=" + dir + "/config", "XDG_STATE_HOME=" + dir + "/state"},
                                dir + "/output.txt");
            outcome.output += readAll(dir + "/state/quarvel/quarvel.log");
            return outcome;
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
    const std::string dir = testscratch::folder("windowed-scratch", "paused");
    std::ofstream(dir + "/paused.txt") << pausedshots::script(dir);
    const runprogram::Outcome outcome = runprogram::run(
        {QUARVEL_EXECUTABLE, "--size", "320x480", "--frames", "250", "--script", dir + "/paused.txt"},
        {"XDG_DATA_HOME=" + dir + "/xdg", "XDG_CONFIG_HOME=" + dir + "/config",
         "XDG_STATE_HOME=" + dir + "/state"},
        dir + "/output.txt");
    ASSERT_EQ(outcome.status, 0) << outcome.output;
    pausedshots::check(dir);
}

namespace {

size_t countOf(const std::string& text, const std::string& what) {
    size_t count = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) {
        ++count;
    }
    return count;
}

}  // namespace

// The terminal of a windowed run hears of warnings and errors; the whole log is in the state folder, the run
// before's beside it; --verbose puts everything on the terminal as well; with no state folder to write,
// the terminal keeps the whole log and says why.
TEST(QuarvelWindow, KeepsItsLogInThePlayersStateFolderAndTellsTheTerminalOnlyOfProblems) {
    const std::string& error = windowed_test::XvfbServer::startError();
    ASSERT_TRUE(error.empty()) << error;
    const std::string dir = testscratch::folder("windowed-scratch", "log");
    const std::string log = dir + "/state/quarvel/quarvel.log";
    const auto run = [&](const std::vector<std::string>& extra, const std::string& state) {
        std::vector<std::string> argv = {QUARVEL_EXECUTABLE, "--size", "320x480", "--frames", "20"};
        argv.insert(argv.end(), extra.begin(), extra.end());
        return runprogram::run(
            argv,
            {"XDG_DATA_HOME=" + dir + "/data", "XDG_CONFIG_HOME=" + dir + "/config",
             "XDG_STATE_HOME=" + state, "SDL_AUDIODRIVER=alsa", "AUDIODEV=quarvel-no-such-device"},
            dir + "/output.txt");
    };
    const std::string window = "[windowed] window 320x480";
    const std::string sound = "[audio] no audio device, playing silently";

    runprogram::Outcome outcome = run({}, dir + "/state");
    ASSERT_EQ(outcome.status, 0) << outcome.output;
    EXPECT_EQ(outcome.lines(), 1u) << outcome.output;
    EXPECT_EQ(countOf(outcome.output, sound), 1u) << outcome.output;
    const std::string first = readAll(log);
    EXPECT_NE(first.find(" I [quarvel] quarvel "), std::string::npos) << first;
    EXPECT_NE(first.find(" I " + window), std::string::npos) << first;
    EXPECT_NE(first.find(" I [quarvel] 320x480 pixels showing the design"), std::string::npos) << first;
    EXPECT_NE(first.find(" W " + sound), std::string::npos) << first;
    EXPECT_EQ(fs::status(log).permissions() & (fs::perms::group_all | fs::perms::others_all),
              fs::perms::none);

    outcome = run({"--verbose"}, dir + "/state");
    ASSERT_EQ(outcome.status, 0) << outcome.output;
    EXPECT_EQ(countOf(outcome.output, window), 1u) << outcome.output;
    EXPECT_EQ(countOf(outcome.output, sound), 1u) << outcome.output;
    EXPECT_NE(outcome.output.find("pixels showing the design"), std::string::npos) << outcome.output;
    EXPECT_EQ(readAll(log + ".1"), first) << "the run before is kept beside the new log";
    EXPECT_NE(readAll(log).find(" I " + window), std::string::npos);

    // A state folder that is a file: nowhere to keep a log, so the terminal keeps it, and says why.
    std::ofstream(dir + "/not-a-folder") << "in the way\n";
    outcome = run({}, dir + "/not-a-folder");
    ASSERT_EQ(outcome.status, 0) << outcome.output;
    EXPECT_NE(outcome.output.find("[quarvel] no log file ("), std::string::npos) << outcome.output;
    EXPECT_EQ(countOf(outcome.output, window), 1u) << outcome.output;
}

namespace {

// The design the game shows, from its line "[quarvel] WxH pixels showing the design DWxDH" in the log.
bool designOf(const std::string& log, int& width, int& height) {
    const std::string mark = "pixels showing the design ";
    const size_t at = log.find(mark);
    return at != std::string::npos &&
           std::sscanf(log.c_str() + at + mark.size(), "%dx%d", &width, &height) == 2;
}

bool waitFor(const std::function<bool()>& done, const int seconds) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (!done()) {
        if (std::chrono::steady_clock::now() >= deadline) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

}  // namespace

// On a 1366x768 screen with no window manager, F11 asks for a full screen that nobody gives: the window keeps
// its 460x691, and the game's picture must go on filling it (it used to be drawn for 1366x768, of which the
// window showed a sliver at its right edge). The window carries the icon the build renders for the package.
TEST(QuarvelWindow, TheGamesPictureFillsTheWindowAfterF11WithNoWindowManagerAndTheWindowHasTheGamesIcon) {
    windowed_test::XvfbScreen screen("1366x768x24");
    ASSERT_TRUE(screen.error().empty()) << screen.error();
    windowed_test::XClient x(screen.display());
    ASSERT_TRUE(x.error().empty()) << x.error();
    const std::string dir = testscratch::folder("windowed-scratch", "f11");
    const std::string log = dir + "/state/quarvel/quarvel.log";
    // Bounded by its frames (under a minute) if the test loses it; asked to close long before.
    const pid_t game =
        runprogram::start({QUARVEL_EXECUTABLE, "--frames", "3000"},
                          {"DISPLAY=" + screen.display(), "XDG_DATA_HOME=" + dir + "/data",
                           "XDG_CONFIG_HOME=" + dir + "/config", "XDG_STATE_HOME=" + dir + "/state"},
                          dir + "/output.txt");
    ASSERT_GT(game, 0);
    const unsigned long window = x.findWindow("Quarvel", 20.0);
    EXPECT_NE(window, 0u);
    if (window == 0) {
        runprogram::finish(game, dir + "/output.txt");
        return;
    }

    int iconWidth = 0;
    int iconHeight = 0;
    std::vector<uint32_t> icon;
    EXPECT_TRUE(x.icon(window, iconWidth, iconHeight, icon));
    engine::Image built;
    ASSERT_TRUE(engine::PngDecoder::decodeFile(
        std::string(QUARVEL_BINARY_DIR) + "/packaging/icons/128x128/apps/org.quarvel.Quarvel.png", built));
    ASSERT_TRUE(built.hasAlpha);
    EXPECT_EQ(iconWidth, built.width);
    EXPECT_EQ(iconHeight, built.height);
    if (icon.size() == static_cast<size_t>(built.width) * built.height) {
        size_t differ = 0;
        for (size_t i = 0; i < icon.size(); ++i) {
            const unsigned char* const p = &built.pixels[i * 4];
            const uint32_t argb = static_cast<uint32_t>(p[3]) << 24 | static_cast<uint32_t>(p[0]) << 16 |
                                  static_cast<uint32_t>(p[1]) << 8 | p[2];
            differ += icon[i] == argb ? 0 : 1;
        }
        EXPECT_EQ(differ, 0u) << "pixels of the window's icon unlike the built one's";
    }

    int width = 0;
    int height = 0;
    ASSERT_TRUE(x.size(window, width, height));
    EXPECT_EQ(width, 460);
    EXPECT_EQ(height, 691);
    windowed_test::WindowPicture picture;
    EXPECT_TRUE(waitFor([&] { return x.picture(window, picture) && picture.notBlack().right > 0; }, 20));
    const std::string shots = std::string(QUARVEL_BINARY_DIR) + "/screenshots";
    fs::create_directories(shots);
    picture.writePng(shots + "/window-game-before-f11.png");

    // F3 after F11: the frame-cost overlay (its text in yellow) shows only in frames drawn after the full
    // screen was asked for, so a picture with it is one the change could have spoilt.
    EXPECT_TRUE(x.pressKey(window, "F11"));
    EXPECT_TRUE(x.pressKey(window, "F3"));
    constexpr uint32_t kOverlayText = 0xfff078;
    EXPECT_TRUE(waitFor([&] { return x.picture(window, picture) && picture.count(kOverlayText) > 20; }, 20));
    EXPECT_NE(readAll(log).find("full screen on"), std::string::npos) << readAll(log);
    int designWidth = 0;
    int designHeight = 0;
    EXPECT_TRUE(designOf(readAll(log), designWidth, designHeight)) << readAll(log);
    // As far as the design's aspect allows, whole pixels, centred as the view letterboxes it.
    const double scale =
        std::min(static_cast<double>(width) / designWidth, static_cast<double>(height) / designHeight);
    const int shownWidth = static_cast<int>(std::lround(designWidth * scale));
    const int shownHeight = static_cast<int>(std::lround(designHeight * scale));
    const int left = (width - shownWidth) / 2;
    const int top = height - (height - shownHeight) / 2 - shownHeight;
    // The picture's own edge may be dark in places: within two pixels of the design's edges is filled.
    const auto fills = [&](const windowed_test::WindowPicture::Box& box) {
        return box.left >= left && box.left <= left + 2 && box.top >= top && box.top <= top + 2 &&
               box.right <= left + shownWidth && box.right >= left + shownWidth - 2 &&
               box.bottom <= top + shownHeight && box.bottom >= top + shownHeight - 2;
    };
    picture.writePng(shots + "/window-game-after-f11.png");
    const windowed_test::WindowPicture::Box box = picture.notBlack();
    EXPECT_TRUE(fills(box)) << "the picture lies in x " << box.left << ".." << box.right << ", y " << box.top
                            << ".." << box.bottom << " of a " << width << "x" << height << " window; see "
                            << shots << "/window-game-after-f11.png";
    ASSERT_TRUE(x.size(window, width, height));
    EXPECT_EQ(width, 460) << "nobody gave the full screen";

    EXPECT_TRUE(x.askToClose(window));
    const runprogram::Outcome outcome = runprogram::finish(game, dir + "/output.txt");
    EXPECT_EQ(outcome.status, 0) << outcome.output;
}
