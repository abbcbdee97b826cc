// The host's frame log: one line per frame of a real autoplay game, read back the way make bench reads it.
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "main/FrameLog.h"

extern char** environ;

namespace {

int runQuarvel(std::vector<std::string> words, const std::string& dir) {
    words.insert(words.begin(), QUARVEL_EXECUTABLE);
    std::vector<char*> argv;
    for (std::string& word : words) {
        argv.push_back(word.data());
    }
    argv.push_back(nullptr);
    const std::string log = dir + "/output.txt";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    pid_t pid = 0;
    int status = -1;
    if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) == 0) {
        waitpid(pid, &status, 0);
        status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
    posix_spawn_file_actions_destroy(&actions);
    return status;
}

struct Game {
    std::vector<FrameRecord> frames;
    // The most draw calls one frame of each top screen issued.
    std::map<std::string, long> mostCalls;
};

// Seed 7 on a first launch: the daily note by frame 150, the menu, then level 1 in play from about frame
// 400.
const Game& playedGame() {
    static Game game;
    static bool played = false;
    if (played) {
        return game;
    }
    played = true;
    const std::string dir = std::string(QUARVEL_BINARY_DIR) + "/e2e-scratch/frame-log";
    std::system(("rm -rf '" + dir + "' && mkdir -p '" + dir + "'").c_str());
    const int status =
        runQuarvel({"--headless", "--autoplay", "--seed", "7", "--date", "2026-03-02", "--frames", "1200",
                    "--data-dir", dir + "/data", "--frame-log", dir + "/frames.csv"},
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
    for (const char* screen : {"MainLoad", "AB", "Note", "Menu", "LoadGame", "Game"}) {
        EXPECT_EQ(game.mostCalls.count(screen), 1u) << screen;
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
