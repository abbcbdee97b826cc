// The host's keys, driven by scripted key events on a first launch (seed 7): each is a tap on what it means
// on the screen shown, checked by the screen that follows; a key that means nothing there changes nothing.
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "RunKit.h"
#include "host/FrameLog.h"

namespace {

// The top screen of each frame, frame 1 first.
std::vector<std::string> playScript(const std::string& name, const std::string& script, long frames) {
    const std::string dir = runkit::scratch("keys-" + name);
    std::ofstream(dir + "/keys.txt") << script;
    const int status = runkit::runQuarvel(
        {"--headless", "--seed", "7", "--date", "2026-03-02", "--frames", std::to_string(frames),
         "--data-dir", dir + "/data", "--script", dir + "/keys.txt", "--frame-log", dir + "/frames.csv"},
        dir);
    EXPECT_EQ(status, 0);
    std::vector<std::string> screens;
    std::ifstream in(dir + "/frames.csv");
    std::string line;
    std::getline(in, line);
    while (std::getline(in, line)) {
        FrameRecord record;
        EXPECT_TRUE(FrameLog::parse(line, record)) << line;
        screens.push_back(record.screen);
    }
    return screens;
}

}  // namespace

TEST(Keyboard, EachKeyTapsWhatItMeansOnTheScreenShownAndNothingElsewhere) {
    struct Case {
        const char* name;
        const char* script;
        std::vector<std::pair<long, const char*>> screens;  // frame, top screen
    };
    // The daily note waits from about frame 140 for a tap, the menu from about 275; a round is in play
    // from about frame 425, and a dialog is up 36 frames after the tap that opens it.
    const std::vector<Case> cases = {
        {"escape closes the note, space plays, escape pauses, enter resumes",
         "200 key escape\n300 key space\n500 key escape\n600 key enter\n",
         {{199, "Note"}, {299, "Menu"}, {499, "Game"}, {599, "Pause"}, {700, "Game"}}},
        {"enter closes the note, n plays, escape pauses and closes the pause",
         "200 key enter\n300 key n\n500 key escape\n600 key escape\n",
         {{199, "Note"}, {299, "Menu"}, {499, "Game"}, {599, "Pause"}, {700, "Game"}}},
        {"start closes the note, escape opens the options and closes them, start plays and pauses",
         "200 key start\n300 key escape\n360 key escape\n420 key start\n640 key start\n",
         {{199, "Note"}, {299, "Menu"}, {359, "Option"}, {419, "Menu"}, {639, "Game"}, {699, "Pause"}}},
        {"n on the note means nothing", "160 key n\n170 key n\n", {{199, "Note"}, {700, "Note"}}},
        {"d on the note deals the day's board",
         "200 key d\n",
         {{199, "Note"}, {260, "LoadGame"}, {450, "Game"}}},
        {"d on the menu deals the day's board, d in its round means nothing",
         "200 key escape\n300 key d\n500 key d\n",
         {{299, "Menu"}, {360, "LoadGame"}, {600, "Game"}}},
        {"d in the options opens the name entry, escape lets it go",
         "200 key escape\n300 key escape\n360 key d\n500 key escape\n",
         {{359, "Option"}, {499, "NameEntry"}, {650, "Option"}}},
        {"in a round enter shows the cursor, space taps a block under it, n means nothing",
         "200 key escape\n300 key space\n450 key enter\n455 key space\n460 key n\n",
         {{499, "Game"}, {700, "Game"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<std::string> screens = playScript(std::to_string(&c - cases.data()), c.script, 700);
        ASSERT_EQ(screens.size(), 700u);
        for (const auto& [frame, screen] : c.screens) {
            EXPECT_EQ(screens[static_cast<size_t>(frame - 1)], screen) << "frame " << frame;
        }
    }
}
