// The host's frame log: one line per frame of a real autoplay game, read back the way make bench reads it.
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "RunKit.h"
#include "host/FrameLog.h"

namespace {

struct Game {
    std::vector<FrameRecord> frames;
    // The most draw calls one frame of each top screen issued.
    std::map<std::string, long> mostCalls;
};

// Seed 7 on a first launch: the daily note by frame 150, the menu, then level 1 in play from about frame
// 400, its pause dialog opened at frame 900 by a tap on the frame's pause button.
const Game& playedGame() {
    static Game game;
    static bool played = false;
    if (played) {
        return game;
    }
    played = true;
    const std::string dir = runkit::scratch("frame-log");
    std::ofstream(dir + "/pause.txt") << "900 down 573 66\n903 up 573 66\n";
    const int status = runkit::runQuarvel(
        {"--headless", "--autoplay", "--seed", "7", "--date", "2026-03-02", "--frames", "1200", "--data-dir",
         dir + "/data", "--script", dir + "/pause.txt", "--frame-log", dir + "/frames.csv"},
        dir);
    EXPECT_EQ(status, 0);
    std::ifstream in(dir + "/frames.csv");
    std::string line;
    std::getline(in, line);
    EXPECT_EQ(line, FrameLog::header());
    while (std::getline(in, line)) {
        FrameRecord r;
        EXPECT_TRUE(FrameLog::parse(line, r)) << line;
        game.frames.push_back(r);
        long& most = game.mostCalls[r.screen];
        most = std::max(most, r.drawCalls);
    }
    return game;
}

}  // namespace

TEST(FrameLog, HoldsOneConsistentLinePerFrameNamingTheTopScreen) {
    const Game& game = playedGame();
    ASSERT_EQ(game.frames.size(), 1200u);
    for (size_t i = 0; i < game.frames.size(); ++i) {
        const FrameRecord& r = game.frames[i];
        ASSERT_EQ(r.frame, static_cast<long>(i + 1));
        EXPECT_GT(r.drawCalls, 0) << "frame " << r.frame;
        EXPECT_GE(r.whole, r.update + r.glWait) << "frame " << r.frame;
        EXPECT_GE(r.update, 0.0);
        EXPECT_GE(r.draw, 0.0);
    }
    for (const char* screen : {"MainLoad", "AB", "Note", "Menu", "LoadGame", "Game", "Pause"}) {
        EXPECT_EQ(game.mostCalls.count(screen), 1u) << screen;
    }
}

// A round's frame draws its background, board, blocks, fragments, score bar and text in a few calls; the
// note, the menu and the dialogs too. Counts, not times: they only grow when something breaks the batches.
TEST(FrameLog, ScreensDrawInAFewCalls) {
    const Game& game = playedGame();
    const struct {
        const char* screen;
        long most;
    } limits[] = {{"Game", 6}, {"Note", 10}, {"Menu", 10}, {"Pause", 10}, {"LoadGame", 10}};
    for (const auto& limit : limits) {
        const auto found = game.mostCalls.find(limit.screen);
        ASSERT_NE(found, game.mostCalls.end()) << limit.screen;
        EXPECT_LE(found->second, limit.most) << limit.screen;
    }
}

TEST(FrameLog, ParseRefusesWhatWriteCannotHaveWritten) {
    FrameRecord r;
    EXPECT_TRUE(FrameLog::parse("12,1.5,0.25,0.5,0.75,3,Game", r));
    EXPECT_EQ(r.frame, 12);
    EXPECT_DOUBLE_EQ(r.glWait, 0.75e-3);
    EXPECT_EQ(r.drawCalls, 3);
    EXPECT_EQ(r.screen, "Game");
    EXPECT_TRUE(FrameLog::parse("1,1,1,1,1,1,", r));
    EXPECT_EQ(r.screen, "");
    for (const char* bad : {"", FrameLog::header(), "1,2,3,4,5,6", "1,2,3,4,5,6,Game,extra", "x,1,1,1,1,1,A",
                            "1,1,,1,1,1,A", "1,1,1,1,1,2.5,A"}) {
        EXPECT_FALSE(FrameLog::parse(bad, r)) << bad;
    }
}
