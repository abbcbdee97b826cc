// Records survive the game being killed at any moment: autoplay runs over one data directory are killed
// with SIGKILL at random moments, and after every kill the settings file and its backup must both parse,
// each record must still load whole, and the gems and the high score must never fall below what was stored
// before: a player's progress written before the first run, or more from a run that reached a game over.
// QUARVEL_KILLS sets how many kills (a few in the test suite; `make soak` runs a hundred and more).
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "data/InputStream.h"
#include "data/OutputStream.h"
#include "data/RMSControl.h"
#include "engine/FileSettingsStore.h"
#include "engine/Log.h"
#include "engine/SettingsStore.h"

extern char** environ;

namespace {

int killsWanted() {
    const char* const text = std::getenv("QUARVEL_KILLS");
    const int n = text != nullptr ? std::atoi(text) : 0;
    return n > 0 ? n : 3;
}

pid_t startGame(const std::string& dataDir, const unsigned seed) {
    std::vector<std::string> words = {
        QUARVEL_EXECUTABLE, "--headless", "--autoplay",         "--size",     "320x480", "--frames",
        "1000000",          "--seed",     std::to_string(seed), "--data-dir", dataDir};
    std::vector<char*> argv;
    for (std::string& word : words) {
        argv.push_back(word.data());
    }
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    pid_t pid = 0;
    const int failed = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    return failed == 0 ? pid : -1;
}

// What the records hold, each parsed strictly: a field cut short fails the load.
struct Saved {
    bool whole = true;
    std::string damaged;
    int gems = 0;
    int highScore = 0;
};

// Whether the file at `path` is a settings file, or absent.
bool parsesOrAbsent(const std::string& path) {
    std::error_code error;
    if (!std::filesystem::exists(path, error)) {
        return true;
    }
    std::ifstream in(path, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::map<std::string, std::string> values;
    return engine::FileSettingsStore::parse(reinterpret_cast<const unsigned char*>(bytes.data()),
                                            bytes.size(), values) == nullptr;
}

Saved readRecords(const std::string& dataDir) {
    std::vector<std::string> complaints;
    engine::Log::setSink([&complaints](const std::string& tag, const std::string& line) {
        complaints.push_back(tag + ": " + line);
    });
    engine::FileSettingsStore store(dataDir);
    engine::Log::setSink(nullptr);
    engine::SettingsStore::install(&store);
    Saved saved;
    // A kill must never leave the store to fall back on its backup, and the backup must be usable.
    for (const std::string& complaint : complaints) {
        saved.whole = false;
        saved.damaged += "(" + complaint + ") ";
    }
    if (!parsesOrAbsent(store.backupPath())) {
        saved.whole = false;
        saved.damaged += "the backup ";
    }
    const auto record = [&saved](const char* key, auto&& parse) {
        if (!RMSControl::isHave(key)) {
            return;
        }
        InputStream in;
        RMSControl::load(key, in);
        parse(in);
        if (in.isOverrun()) {
            saved.whole = false;
            saved.damaged += std::string(key) + " ";
        }
    };
    record("user_db", [](InputStream& in) {
        in.readInt();
        in.readUTF();
        in.readUTF();
        in.readBool();
        in.readBool();
    });
    record("user_db2", [](InputStream& in) {
        for (int i = 0; i < 3; ++i) {
            in.readBool();
        }
    });
    record("pop_db", [&saved](InputStream& in) {
        saved.highScore = in.readInt();
        for (int i = 0; i < 9; ++i) {
            in.readInt();
        }
    });
    record("g_db", [&saved](InputStream& in) {
        saved.gems = in.readInt();
        in.readInt();
    });
    record("l_db", [](InputStream& in) {
        in.readInt();
        in.readInt();
    });
    record("ad_db", [](InputStream& in) {
        in.readUTF();
        for (int i = 0; i < 6; ++i) {
            in.readInt();
        }
        in.readUTF();
        for (int i = 0; i < 5; ++i) {
            in.readInt();
        }
    });
    record("note_db", [](InputStream& in) {
        in.readInt();
        in.readInt();
        const int count = in.readInt();
        for (int i = 0; i < count && !in.isOverrun(); ++i) {
            in.readInt();
            in.readUTF();
        }
    });
    engine::SettingsStore::install(nullptr);
    return saved;
}

TEST(KilledGame, EveryRecordLoadsAndNothingSavedIsLost) {
    const std::string dir = std::string(QUARVEL_BINARY_DIR) + "/e2e-scratch/killed-game";
    std::filesystem::remove_all(dir);
    std::mt19937 random(2026);
    // Most kills land in play; some runs last long enough for a game over, which saves gems and score.
    std::uniform_int_distribution<int> lifetimeMs(50, 12000);
    // A player's progress from the start, so that every kill checks it is kept even when no run lasts to a
    // game over (on a busy machine none may).
    int gems = 119;
    int highScore = 21405;
    {
        engine::FileSettingsStore store(dir);
        engine::SettingsStore::install(&store);
        OutputStream gold;
        gold.writeInt(gems);
        gold.writeInt(0);
        RMSControl::save("g_db", gold);
        OutputStream pop;
        pop.writeInt(highScore);
        for (int i = 0; i < 9; ++i) {
            pop.writeInt(0);
        }
        RMSControl::save("pop_db", pop);
        engine::SettingsStore::install(nullptr);
    }
    int gameOvers = 0;
    const int kills = killsWanted();
    for (int k = 0; k < kills; ++k) {
        const pid_t pid = startGame(dir, static_cast<unsigned>(k + 1));
        ASSERT_GT(pid, 0);
        std::this_thread::sleep_for(std::chrono::milliseconds(lifetimeMs(random)));
        kill(pid, SIGKILL);
        int status = 0;
        waitpid(pid, &status, 0);
        const Saved saved = readRecords(dir);
        EXPECT_TRUE(saved.whole) << "kill " << k << " damaged " << saved.damaged;
        EXPECT_GE(saved.gems, gems) << "kill " << k;
        EXPECT_GE(saved.highScore, highScore) << "kill " << k;
        gameOvers += saved.gems > gems ? 1 : 0;
        gems = std::max(gems, saved.gems);
        highScore = std::max(highScore, saved.highScore);
    }
    RecordProperty("kills", kills);
    RecordProperty("game_overs_saved", gameOvers);
    std::printf("%d kills, %d game overs saved, %d gems, high score %d\n", kills, gameOvers, gems, highScore);
}

}  // namespace
