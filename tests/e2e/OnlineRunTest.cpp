// The game headless against the real command server on loopback, one data folder across launches: the
// account made at the first menu and logged in with afterwards, ad settings set by the server's admin
// command reaching the ad record, time away paid in lives, a note added on the server arriving at the
// next boot and being the note of the next day; and an account the server lost, or an id it never made,
// replaced by a new account.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "data/AdDB.h"
#include "data/DailyDB.h"
#include "data/LifeDB.h"
#include "data/NoteDB.h"
#include "data/PIMap.h"
#include "data/UserDB.h"
#include "engine/FileSettingsStore.h"
#include "engine/SettingsStore.h"
#include "rules/DailyBoard.h"
#include "support/Dependency.h"
#include "support/Scratch.h"

extern char** environ;

namespace {

#ifdef QUARVEL_SERVER_EXECUTABLE

std::string scratch(const std::string& name) {
    return testscratch::folder("e2e-scratch", name);
}

std::string readFile(const std::string& path) {
    std::ifstream in(path);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Starts a program with stdout and stderr in `log`; its pid.
pid_t spawn(std::vector<std::string> words, const std::string& log) {
    std::vector<char*> argv;
    for (std::string& word : words) {
        argv.push_back(word.data());
    }
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    pid_t pid = -1;
    if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) {
        pid = -1;
    }
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

int wait(const pid_t pid) {
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

struct Finished {
    int status = -1;
    std::string output;
};

Finished runProgram(const std::vector<std::string>& words, const std::string& log) {
    Finished done;
    const pid_t pid = spawn(words, log);
    if (pid > 0) {
        done.status = wait(pid);
    }
    done.output = readFile(log);
    return done;
}

// quarvel-server on free loopback ports with its database in `dir`, stopped when the object goes.
class Server {
public:
    explicit Server(const std::string& dir) : dir_(dir), db_(dir + "/server.db") {}
    ~Server() { stop(); }

    bool start() {
        const std::string log = dir_ + "/server.txt";
        pid_ = spawn({QUARVEL_SERVER_EXECUTABLE, "--db", db_, "serve", "--ports", "0,0"}, log);
        const std::regex line("listening on 127\\.0\\.0\\.1 ad=([0-9]+) user=([0-9]+)");
        for (int i = 0; i < 1000 && pid_ > 0; ++i) {
            std::smatch found;
            const std::string text = readFile(log);
            if (std::regex_search(text, found, line)) {
                ports_ = found[1].str() + "," + found[2].str();
                return true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return false;
    }
    void stop() {
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            wait(pid_);
            pid_ = -1;
        }
    }
    // An administration command on the same database; its output.
    Finished admin(std::vector<std::string> words) const {
        words.insert(words.begin(), {QUARVEL_SERVER_EXECUTABLE, "--db", db_});
        return runProgram(words, dir_ + "/admin.txt");
    }
    const std::string& ports() const { return ports_; }

private:
    std::string dir_;
    std::string db_;
    std::string ports_;
    pid_t pid_ = -1;
};

// Opens the game's data folder as the game does, for the length of a block.
class Records {
public:
    explicit Records(const std::string& dataDir) : store_(dataDir) {
        engine::SettingsStore::install(&store_);
        AdDB::reset();
        NoteDB::reset();
        UserDB::accountID.clear();
        AdDB::loadRMS();
        UserDB::loadRMS();
        LifeDB::loadRMS();
        NoteDB::loadRMS();
        DailyDB::reset();
        DailyDB::loadRMS();
    }
    ~Records() {
        DailyDB::reset();
        UserDB::userName.clear();
        NoteDB::reset();
        AdDB::reset();
        UserDB::accountID.clear();
        engine::SettingsStore::install(nullptr);
    }

private:
    engine::FileSettingsStore store_;
};

bool has(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

// One launch of the game, headless and playing by itself for 420 frames, on the data folder `data`,
// against the server's ports; its output goes to `dir`/`name`.txt.
Finished play(const std::string& dir, const std::string& data, const std::string& ports, const char* date,
              const char* name, const std::vector<std::string>& more = {}) {
    std::vector<std::string> words = {QUARVEL_EXECUTABLE,
                                      "--headless",
                                      "--autoplay",
                                      "--frames",
                                      "420",
                                      "--date",
                                      date,
                                      "--data-dir",
                                      data,
                                      "--server",
                                      "127.0.0.1",
                                      "--server-ports",
                                      ports};
    words.insert(words.end(), more.begin(), more.end());
    return runProgram(words, dir + "/" + name + ".txt");
}

TEST(OnlineRun, AccountAdsLivesAndNotesTravelBetweenTheGameAndTheServer) {
    const std::string dir = scratch("online");
    const std::string data = dir + "/data";
    Server server(dir);
    ASSERT_TRUE(server.start()) << readFile(dir + "/server.txt");
    ASSERT_EQ(server
                  .admin({"ad", "set", "--banner-unit", "srv-banner", "--insert-unit", "srv-insert",
                          "--banner", "1,2,3,4,5,250", "--insert", "6,7,8,9"})
                  .status,
              0);
    const auto play = [&](const char* date, const char* name, std::vector<std::string> more = {}) {
        return ::play(dir, data, server.ports(), date, name, more);
    };

    // First start: ad settings and notes asked for while loading, an account made at the first menu.
    const Finished first = play("2026-03-01", "first");
    ASSERT_EQ(first.status, 0) << first.output;
    EXPECT_TRUE(has(first.output, "-send cmd 1 to http://127.0.0.1:" +
                                      server.ports().substr(0, server.ports().find(',')) + "/ad"))
        << first.output;
    EXPECT_TRUE(has(first.output, "/note, 12 bytes")) << first.output;
    EXPECT_TRUE(has(first.output, "-recv cmd 101 from")) << first.output;
    EXPECT_EQ(server.admin({"accounts", "count"}).output, "1\n");
    std::string account;
    {
        Records records(data);
        account = UserDB::getAccountID();
        EXPECT_GE(account.size(), 16u);
        EXPECT_EQ(AdDB::bannerUnitID, "srv-banner");
        EXPECT_EQ(AdDB::insertUnitID, "srv-insert");
        EXPECT_EQ((std::vector<int>{AdDB::bannerMapMax, AdDB::bannerGameMax, AdDB::bannerOptionMax,
                                    AdDB::bannerPauseMax, AdDB::bannerWinMax, AdDB::bannerOverMax}),
                  (std::vector<int>{1, 2, 3, 4, 5, 250}));
        EXPECT_EQ((std::vector<int>{AdDB::insertFirstMax, AdDB::insertWinMax, AdDB::insertOverMax,
                                    AdDB::insertEndMax}),
                  (std::vector<int>{6, 7, 8, 9}));
        // As if the ten built-in notes had been shown on ten days, and two lives were left.
        NoteDB::currentID = 11;
        NoteDB::saveRMS();
        LifeDB::life = 2;
        LifeDB::saveRMS();
    }
    ASSERT_EQ(server.admin({"note", "add", "Fresh from the server"}).status, 0);
    ASSERT_EQ(server.admin({"accounts", "backdate", "1800"}).status, 0);

    // The same day again: straight to the menu, a log-in with the stored id, no ad request, the new note
    // stored but not shown.
    const Finished second = play("2026-03-01", "second");
    ASSERT_EQ(second.status, 0) << second.output;
    EXPECT_TRUE(has(second.output, "-send cmd 2 to")) << second.output;
    EXPECT_FALSE(has(second.output, "/ad,")) << second.output;
    EXPECT_TRUE(has(second.output, "-recv cmd 102 from")) << second.output;
    EXPECT_FALSE(has(second.output, account)) << "the account id is in the log";
    EXPECT_EQ(server.admin({"accounts", "count"}).output, "1\n");
    {
        Records records(data);
        EXPECT_EQ(UserDB::getAccountID(), account);
        ASSERT_NE(NoteDB::getRmsData(11), nullptr);
        EXPECT_EQ(NoteDB::getRmsData(11)->getString("text"), "Fresh from the server");
        EXPECT_EQ(NoteDB::currentID, 11);
        // 1800 s away: three lives.
        EXPECT_EQ(LifeDB::getLife(), 5);
    }

    // The next day the server's note is the one shown.
    const Finished third = play("2026-03-02", "third", {"--screenshot", "160:" + dir + "/next-day-note.png"});
    ASSERT_EQ(third.status, 0) << third.output;
    {
        Records records(data);
        EXPECT_EQ(NoteDB::currentID, 12);
        EXPECT_EQ(NoteDB::day, 31 + 28 + 1);  // 2 March, counted from 0 on 1 January
    }
}

// Two players on the day's board against the real server: each game's taps, kept by the game, are replayed
// by the server to the score the game showed, and the day's table ranks the two by score, the first to
// enter first on a tie; a third launch that looks again gets the same ranks.
TEST(OnlineRun, TwoPlayersGamesOfTheDayAreReplayedAndRankedByTheServer) {
    const std::string dir = scratch("online-daily");
    Server server(dir);
    ASSERT_TRUE(server.start()) << readFile(dir + "/server.txt");
    // The server takes today's and yesterday's games only: the game's clock is set to today, UTC.
    const int64_t now = static_cast<int64_t>(std::time(nullptr));
    const int day = static_cast<int>(daily::dayOf(now));
    const std::string today = daily::dayName(day);
    struct Player {
        const char* name;
        const char* strength;
        std::string data;
        int score = -1;
    };
    std::vector<Player> players = {{"Ada", "greedy", dir + "/ada"}, {"Grace", "lookahead", dir + "/grace"}};
    for (Player& p : players) {
        SCOPED_TRACE(p.name);
        // The first launch makes the account at its first menu; the name is the one the entry would store.
        const Finished first =
            play(dir, p.data, server.ports(), today.c_str(), (std::string(p.name) + "-1").c_str());
        ASSERT_EQ(first.status, 0) << first.output;
        {
            Records records(p.data);
            ASSERT_TRUE(UserDB::isAccountID(UserDB::getAccountID()));
            UserDB::saveUserName(p.name);
        }
        // The second, the same day, opens on the menu: D there, and the player plays the day's board.
        std::ofstream(dir + "/keys.txt") << "150 key d\n";
        const Finished second =
            runProgram({QUARVEL_EXECUTABLE, "--headless", "--autoplay", p.strength, "--frames", "4200",
                        "--date", today, "--data-dir", p.data, "--server", "127.0.0.1", "--server-ports",
                        server.ports(), "--script", dir + "/keys.txt"},
                       dir + "/" + p.name + "-2.txt");
        ASSERT_EQ(second.status, 0) << second.output;
        EXPECT_TRUE(has(second.output, "/daily, ")) << second.output;
        Records records(p.data);
        EXPECT_EQ(DailyDB::getDay(), day);
        EXPECT_EQ(DailyDB::getState(), DailyDB::SENT) << second.output;
        p.score = DailyDB::getScore();
        EXPECT_TRUE(has(second.output, "standings of day " + std::to_string(day) + ": score " +
                                           std::to_string(p.score) + ", rank"))
            << second.output;
    }
    // Ranked by the scores the server replayed, which are the games' own; a tie goes to Ada, who was first.
    const int adaRank = players[0].score >= players[1].score ? 1 : 2;
    std::ofstream(dir + "/look.txt") << "150 key d\n";
    const Finished look = runProgram(
        {QUARVEL_EXECUTABLE, "--headless", "--frames", "400", "--date", today, "--data-dir", players[0].data,
         "--server", "127.0.0.1", "--server-ports", server.ports(), "--script", dir + "/look.txt"},
        dir + "/look.txt.out");
    ASSERT_EQ(look.status, 0) << look.output;
    EXPECT_TRUE(has(look.output, "standings of day " + std::to_string(day) + ": score " +
                                     std::to_string(players[0].score) + ", rank " + std::to_string(adaRank) +
                                     " of 2, 2 rows"))
        << look.output;
    // Every daily request the server saw, it took.
    const std::string served = readFile(dir + "/server.txt");
    EXPECT_TRUE(has(served, "path=/daily command=1 status=200")) << served;
    EXPECT_FALSE(std::regex_search(served, std::regex("path=/daily command=[0-9]+ status=[^2]"))) << served;
}

// The server no longer knows the account (its database was lost, or restored from an older backup): its
// log-in answers 404, the game forgets the dead id, and the next launch makes a new account. An id of another
// shape than the server makes, which an older game stored from any reply and the server refuses at every
// start, is dropped at load, and the game makes a new account too.
TEST(OnlineRun, AnAccountTheServerLostOrAnIdItNeverMadeIsReplacedByANewAccount) {
    const std::string dir = scratch("lost-account");
    const std::string data = dir + "/data";
    Server server(dir);
    ASSERT_TRUE(server.start()) << readFile(dir + "/server.txt");
    const auto launch = [&](const char* name) {
        const Finished done = play(dir, data, server.ports(), "2026-03-01", name);
        EXPECT_EQ(done.status, 0) << done.output;
        return done.output;
    };
    const auto stored = [&] {
        Records records(data);
        return UserDB::getAccountID();
    };

    const std::string first = launch("first");
    EXPECT_TRUE(has(first, "-send cmd 1 to")) << first;
    const std::string lost = stored();
    ASSERT_TRUE(UserDB::isAccountID(lost)) << lost.size();
    EXPECT_EQ(server.admin({"accounts", "count"}).output, "1\n");

    // The database goes, and the server starts afresh on a new one.
    server.stop();
    for (const char* suffix : {"", "-wal", "-shm", "-journal"}) {
        std::remove((dir + "/server.db" + suffix).c_str());
    }
    ASSERT_TRUE(server.start()) << readFile(dir + "/server.txt");
    EXPECT_EQ(server.admin({"accounts", "count"}).output, "0\n");

    const std::string second = launch("second");
    EXPECT_TRUE(has(second, "-send cmd 2 to")) << second;
    EXPECT_TRUE(has(second, "-recv status 404 from")) << second;
    EXPECT_NE(stored(), lost);

    const std::string third = launch("third");
    EXPECT_TRUE(has(third, "-send cmd 1 to")) << third;
    EXPECT_TRUE(has(third, "-recv cmd 101 from")) << third;
    const std::string made = stored();
    EXPECT_TRUE(UserDB::isAccountID(made)) << made.size();
    EXPECT_NE(made, lost);
    EXPECT_EQ(server.admin({"accounts", "count"}).output, "1\n");

    const std::string fourth = launch("fourth");
    EXPECT_TRUE(has(fourth, "-recv cmd 102 from")) << fourth;
    EXPECT_FALSE(has(fourth, "-recv status")) << fourth;
    EXPECT_EQ(stored(), made);

    // An id the server never made, as an older game kept it from a reply.
    {
        Records records(data);
        UserDB::saveAccountID(std::string("acc\0\r\nid", 8));
    }
    const std::string fifth = launch("fifth");
    EXPECT_FALSE(has(fifth, "-send cmd 2 to")) << fifth;
    EXPECT_TRUE(has(fifth, "-recv cmd 101 from")) << fifth;
    const std::string again = stored();
    EXPECT_TRUE(UserDB::isAccountID(again)) << again.size();
    EXPECT_NE(again, made);
    EXPECT_EQ(server.admin({"accounts", "count"}).output, "2\n");
}

#else

TEST(OnlineRun, NeedsTheCommandServer) {
    QUARVEL_SKIP_WITHOUT("quarvel-server is not part of this build");
}

#endif

}  // namespace
