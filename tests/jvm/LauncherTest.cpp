// The game inside a Java VM through its launcher, as a phone runs it: the VM loads the library (JNI_OnLoad
// keeps the VM), the host's frame loop runs, and every ad record a session makes reaches the Java side.
#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "data/AdDB.h"
#include "engine/FileSettingsStore.h"
#include "support/RunProgram.h"
#include "support/Scratch.h"

namespace {

using runprogram::Outcome;

std::string scratch(const std::string& name) {
    return testscratch::folder("jvm-scratch", name);
}

struct Running {
    pid_t pid = -1;
    std::string log;
};

// Starts the program, its output going to dir/output.txt, and goes on. The launcher's own variables are
// blanked unless given (it takes an empty one as unset), so none from the test's environment reaches it.
Running start(std::vector<std::string> words, std::vector<std::string> environment, const std::string& dir) {
    for (const std::string name : {"JAVA_OPTS", "QUARVEL_JAVA_MAIN", "QUARVEL_JAVA_CLASSPATH"}) {
        const bool given = std::any_of(environment.begin(), environment.end(), [&](const std::string& word) {
            return word.rfind(name + "=", 0) == 0;
        });
        if (!given) {
            environment.push_back(name + "=");
        }
    }
    Running running;
    running.log = dir + "/output.txt";
    running.pid = runprogram::start(std::move(words), environment, running.log);
    return running;
}

Outcome finish(const Running& running) {
    return runprogram::finish(running.pid, running.log);
}

// quarvel-java with the game's data in `dir`, the VM's JNI checks on, and the bridge's test double in place
// when `recording`; it runs while the caller goes on.
Running startLauncher(const std::vector<std::string>& arguments, const std::string& dir,
                      const bool recording) {
    std::vector<std::string> words = {QUARVEL_JAVA_LAUNCHER, "--data-dir", dir + "/data"};
    words.insert(words.end(), arguments.begin(), arguments.end());
    std::vector<std::string> environment = {"JAVA_OPTS=-Xcheck:jni"};
    if (recording) {
        environment.push_back("QUARVEL_JAVA_MAIN=com.tavor.jniutil.RecordingJniManage");
        environment.push_back(std::string("QUARVEL_JAVA_CLASSPATH=") + QUARVEL_JAVA_DIR +
                              "/quarvel-jnitest.jar");
    }
    return start(words, environment, dir);
}

// An ad record whose placements all show on every `interval`-th offer (0: never), as the server would set.
void seedAds(const std::string& dir, const int interval) {
    engine::FileSettingsStore store(dir + "/data");
    engine::SettingsStore::install(&store);
    AdDB::reset();
    AdDB::setBannerUnitID("test-banner");
    AdDB::setInsertUnitID("test-insert");
    for (auto set :
         {AdDB::setBannerMapMax, AdDB::setBannerGameMax, AdDB::setBannerOptionMax, AdDB::setBannerPauseMax,
          AdDB::setBannerWinMax, AdDB::setBannerOverMax, AdDB::setInsertFirstMax, AdDB::setInsertWinMax,
          AdDB::setInsertOverMax, AdDB::setInsertEndMax}) {
        set(interval);
    }
    // No request for new ad settings at this launch.
    AdDB::refrechIndex = 0;
    AdDB::saveRMS();
    AdDB::reset();
    engine::SettingsStore::install(nullptr);
}

// The test double's lines, "cmd C str1 S", in the order the Java side received them.
std::vector<std::string> records(const std::string& output) {
    std::vector<std::string> found;
    std::istringstream lines(output);
    std::string line;
    const std::string mark = "jni-record type=2 ";
    while (std::getline(lines, line)) {
        const size_t at = line.find(mark);
        if (at != std::string::npos) {
            found.push_back(line.substr(at + mark.size()));
        }
    }
    return found;
}

// What the Java side's ad service logged, "[java ads] ..." lines without the mark, in order.
std::vector<std::string> javaAds(const std::string& output) {
    std::vector<std::string> found;
    std::istringstream lines(output);
    std::string line;
    const std::string mark = "[java ads] ";
    while (std::getline(lines, line)) {
        if (line.rfind(mark, 0) == 0) {
            found.push_back(line.substr(mark.size()));
        }
    }
    return found;
}

// A first launch, headless, with the autoplay playing and a script opening the dialogs on the way. Seed 7
// gives a known game: the note, the menu, level 1 cleared, level 2 lost, game over, back to the menu, where
// the session ends. The frames are those of that game (the virtual clock makes them exact); the autoplay
// looks every 60 frames and taps the menu's first button whenever the menu is on top, so the dialogs open
// between its looks.
constexpr const char* kSessionScript =
    "# the options dialog over the menu, opened and closed twice\n"
    "230 down 573 66\n232 up 573 66\n290 down 570 180\n292 up 570 180\n"
    "340 down 573 66\n342 up 573 66\n430 down 570 180\n432 up 570 180\n"
    "# the autoplay starts level 1 at frame 480; the pause dialog over the round, opened and resumed twice\n"
    "710 down 573 66\n712 up 573 66\n790 down 570 180\n792 up 570 180\n"
    "850 down 573 66\n852 up 573 66\n930 down 570 180\n932 up 570 180\n"
    "# level 2 is lost at 4529, the game-over screen is left by the autoplay, and the menu is back by 4713\n";
constexpr int kSessionFrames = 4740;

Running startSession(const std::string& dir, const int interval) {
    seedAds(dir, interval);
    std::ofstream(dir + "/session.txt") << kSessionScript;
    return startLauncher(
        {"--headless", "--autoplay", "--seed", "7", "--size", "160x240", "--date", "2026-03-02", "--frames",
         std::to_string(kSessionFrames), "--script", dir + "/session.txt"},
        dir, true);
}

// The session with every ad placement off (0), on at every offer (1) and at every second one (2): run once,
// side by side, for the tests that read them.
const Outcome& session(const int interval) {
    static const std::vector<Outcome> outcomes = [] {
        std::vector<Running> running;
        for (const int i : {0, 1, 2}) {
            running.push_back(startSession(scratch("session-" + std::to_string(i)), i));
        }
        std::vector<Outcome> finished;
        for (const Running& r : running) {
            finished.push_back(finish(r));
        }
        return finished;
    }();
    return outcomes.at(static_cast<size_t>(interval));
}

}  // namespace

TEST(Launcher, ASessionSendsExactlyTheRecordsTheAdIntervalsDecide) {
    const Outcome& never = session(0);
    const Outcome& second = session(2);
    ASSERT_EQ(never.status, 0) << never.output.substr(0, 4000);
    ASSERT_EQ(second.status, 0) << second.output.substr(0, 4000);

    // Nothing is ever shown; each close of the top screen (options twice, the menu, pause twice, level 1,
    // the game-over screen) hides the banner once, up or not. Level 2 goes after the game-over screen was
    // made over it: it is no longer the top screen, and sends nothing.
    EXPECT_EQ(records(never.output), std::vector<std::string>(7, "cmd=3 str1="));

    const std::string banner = "cmd=2 str1=test-banner";
    const std::string insert = "cmd=1 str1=test-insert";
    const std::string close = "cmd=3 str1=";
    EXPECT_EQ(records(second.output),
              (std::vector<std::string>{// menu opened (1st offers: nothing); options opened (1st), closed;
                                        // the menu on top again (its 2nd offer: shown)
                                        close, banner,
                                        // options opened again: its 2nd offer shows; closed, the menu's
                                        // 3rd offer shows nothing
                                        banner, close,
                                        // the menu closes for level 1, whose round opens (1st offer)
                                        close,
                                        // pause (1st) closed, the round on top again (2nd: shown); pause
                                        // again (2nd: shown), closed, the round's 3rd offer
                                        close, banner, banner, close,
                                        // level 1 closes; level 2 opens (4th round offer: shown)
                                        close, banner,
                                        // the game-over screen is made over it, its 1st banner and 1st
                                        // full-screen offers show nothing, so the round's banner comes down;
                                        // the round goes silently; the game-over screen closes
                                        close, close,
                                        // the menu again: its 4th banner and 2nd full-screen offers show
                                        banner, insert}));
    // The Java side saw every request as a phone's ad service would.
    EXPECT_NE(second.output.find("[java ads] show full-screen ad test-insert (1 so far)"), std::string::npos);
    EXPECT_EQ(second.output.find("WARNING"), std::string::npos);
}

// What the Java side shows when every offer shows its ad: the banner up is always the top screen's. The
// options' close and the pause's resume put the menu and the round back on top, and they ask for their
// banners again; the round that the stack removes some 35 frames after the game-over screen was made over
// it takes nothing down.
TEST(Launcher, TheBannerTheJavaSideShowsIsAlwaysTheTopScreensOne) {
    const Outcome& every = session(1);
    ASSERT_EQ(every.status, 0) << every.output.substr(0, 4000);
    const std::string show = "show banner test-banner";
    const std::string close = "close banner test-banner";
    auto fullScreen = [](const int n) {
        return "show full-screen ad test-insert (" + std::to_string(n) + " so far)";
    };
    EXPECT_EQ(javaAds(every.output), (std::vector<std::string>{// the menu
                                                               show, fullScreen(1),
                                                               // options opened and closed, twice
                                                               show, close, show, show, close, show,
                                                               // the menu goes for level 1's round
                                                               close, show,
                                                               // pause opened and resumed, twice
                                                               show, close, show, show, close, show,
                                                               // level 1 goes for level 2
                                                               close, show,
                                                               // level 2 lost: the game-over screen
                                                               show, fullScreen(2),
                                                               // which goes for the menu
                                                               close, show, fullScreen(3)}));
    EXPECT_EQ(every.output.find("WARNING"), std::string::npos);
}

TEST(Launcher, RunsTheGameInsideTheVMAndGoesOnWithoutTheBridgeClasses) {
    const std::string withBridge = scratch("launcher");
    const std::string without = scratch("launcher-no-bridge");
    seedAds(withBridge, 1);
    seedAds(without, 1);
    const Running bridged = startLauncher({"--headless", "--autoplay", "--frames", "600"}, withBridge, false);
    // The launcher alone on the class path: the bridge's classes are missing.
    const Running bare = start(
        {QUARVEL_JAVA_EXECUTABLE, "-Xcheck:jni", std::string("-Djava.library.path=") + QUARVEL_BINARY_DIR,
         "-cp", std::string(QUARVEL_JAVA_DIR) + "/quarvel-launcher.jar", "com.tavor.quarvel.DesktopMain",
         "--resources", std::string(QUARVEL_BINARY_DIR) + "/res", "--data-dir", without + "/data",
         "--headless", "--autoplay", "--frames", "600", "--screenshot", "600:" + without + "/round.png"},
        {}, without);
    const Outcome run = finish(bridged);
    const Outcome bareRun = finish(bare);

    ASSERT_EQ(run.status, 0) << run.output.substr(0, 4000);
    // JNI_OnLoad kept the VM (the launcher refuses to run otherwise), and the menu asked for its banner.
    EXPECT_NE(run.output.find("quarvel-java: running inside the Java VM"), std::string::npos);
    EXPECT_NE(run.output.find("[java ads] show banner test-banner\n"), std::string::npos)
        << run.output.substr(0, 4000);
    EXPECT_NE(run.output.find("[java ads] show full-screen ad test-insert"), std::string::npos);
    EXPECT_EQ(run.output.find("WARNING"), std::string::npos) << run.output.substr(0, 4000);

    ASSERT_EQ(bareRun.status, 0) << bareRun.output.substr(0, 4000);
    // Each of the four calls (the menu's banner and full-screen ad, its close, the round's banner) failed
    // alone, was answered by default, and left nothing pending; the round was reached and drawn.
    size_t failures = 0;
    for (size_t at = 0; (at = bareRun.output.find("-jni Failed to find static method id of getInstance",
                                                  at)) != std::string::npos;
         ++at) {
        ++failures;
    }
    EXPECT_EQ(failures, 4u) << bareRun.output.substr(0, 4000);
    EXPECT_EQ(bareRun.output.find("Success method obj id of call"), std::string::npos);
    EXPECT_EQ(bareRun.output.find("WARNING"), std::string::npos) << bareRun.output.substr(0, 4000);
    EXPECT_NE(bareRun.output.find("frame 600 written to " + without + "/round.png"), std::string::npos);
}
