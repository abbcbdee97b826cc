// The operator's commands of quarvel-server over each back end: notes corrected and removed as games see
// them, accounts removed by the code the game's credits screen shows and pruned by time away, a backup taken
// under load that restores every acknowledged write, and the configuration file under the options.
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <regex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "ServerKit.h"
#include "Store.h"
#include "StoreSupport.h"
#include "data/Sha256.h"
#include "data/UserDB.h"
#include "ui/Dialog.h"

using serverkit::Outcome;
using serverkit::post;
using serverkit::replyOf;
using serverkit::request;
using serverkit::RunningServer;

namespace {

using Clock = std::chrono::steady_clock;

std::string createAccount(const int port) {
    OutputStream out;
    out.writeUTF("google_play");
    const auto reply = replyOf(post(port, "/user", request(1, out)));
    if (!reply || reply->cmd != 101) {
        return std::string();
    }
    return reply->stream().readUTF();
}

// The status of a log-in with `id`.
long logIn(const int port, const std::string& id) {
    OutputStream out;
    out.writeUTF(id);
    return post(port, "/user", request(2, out)).status;
}

// The notes a game that has every note up to `after` downloads: "ID TEXT" each.
std::vector<std::string> notesAfter(const int port, const int after) {
    OutputStream ask;
    ask.writeInt(after);
    const auto reply = replyOf(post(port, "/note", request(1, ask)));
    std::vector<std::string> notes;
    if (!reply) {
        ADD_FAILURE() << "no note reply";
        return notes;
    }
    InputStream in = reply->stream();
    const int count = in.readInt();
    for (int i = 0; i < count && i < 100; ++i) {
        const int id = in.readInt();
        notes.push_back(std::to_string(id) + " " + in.readUTF());
    }
    return notes;
}

// The code the game's credits screen shows for the account `id`, without its "account ".
std::string creditsCode(const std::string& id) {
    UserDB::accountID = id;
    const std::string line = Dialog::accountLine();
    UserDB::accountID.clear();
    return line.rfind("account ", 0) == 0 ? line.substr(8) : std::string();
}

class AdminOn : public ::testing::TestWithParam<const char*> {
protected:
    // The test's folder, and its database in `db`; empty when the back end is not at hand.
    std::string prepare(const std::string& name) {
        dir = serverkit::scratch("admin-" + name + "-" + GetParam());
        db = serverkit::freshDatabase(GetParam(), dir, name);
        return dir;
    }
    bool sqlite() const { return std::string(GetParam()) == "sqlite"; }
    Outcome admin(std::vector<std::string> arguments, const std::string& input = "") const {
        arguments.insert(arguments.begin(), {"--db", db});
        return serverkit::run(dir, arguments, input);
    }

    std::string dir;
    std::string db;
};

TEST_P(AdminOn, ACorrectedOrRemovedNoteReachesOnlyTheGamesThatHaveNotDownloadedIt) {
    prepare("notes");
    SERVERKIT_SKIP_WITHOUT(db);
    for (const char* text : {"first", "secnod", "third"}) {
        ASSERT_EQ(admin({"note", "add", text}).status, 0);
    }
    RunningServer server(dir, db);
    const std::vector<std::string> early = notesAfter(server.user, 0);
    EXPECT_EQ(early, (std::vector<std::string>{"11 first", "12 secnod", "13 third"}));

    EXPECT_EQ(admin({"note", "edit", "12", "-"}, "second\n").out, "changed note 12\n");
    EXPECT_EQ(admin({"note", "remove", "13"}).out, "removed note 13\n");
    // A game starting now gets the corrected note and not the removed one; the game that downloaded all
    // three (and keeps them) is given nothing more, and the next note is not given the removed one's id.
    EXPECT_EQ(notesAfter(server.user, 0), (std::vector<std::string>{"11 first", "12 second"}));
    EXPECT_TRUE(notesAfter(server.user, 13).empty());
    EXPECT_EQ(admin({"note", "add", "fourth"}).out, "added note 14\n");
    EXPECT_EQ(notesAfter(server.user, 13), (std::vector<std::string>{"14 fourth"}));

    // A removed note, or one never added, is neither changed nor removed.
    for (const std::vector<std::string>& arguments : {std::vector<std::string>{"note", "remove", "13"},
                                                      std::vector<std::string>{"note", "edit", "13", "back"},
                                                      std::vector<std::string>{"note", "remove", "15"}}) {
        const Outcome outcome = admin(arguments);
        EXPECT_EQ(outcome.status, 1) << arguments[1] << " " << arguments[2];
        EXPECT_NE(outcome.err.find("there is no note " + arguments[2]), std::string::npos) << outcome.err;
    }
    EXPECT_EQ(admin({"note", "list"}).out, "11\tfirst\n12\tsecond\n14\tfourth\n");
}

TEST_P(AdminOn, AnAccountIsRemovedByTheCodeOnItsCreditsScreenAndIdleOnesArePruned) {
    prepare("accounts");
    SERVERKIT_SKIP_WITHOUT(db);
    RunningServer server(dir, db);
    const std::string leaving = createAccount(server.user);
    const std::string idle = createAccount(server.user);
    const std::string playing = createAccount(server.user);
    ASSERT_EQ(leaving.size(), 32u);

    // The player reads the code off the credits screen into a support request; the operator removes the
    // account by it, and is told which account that was by its whole digest.
    const std::string code = creditsCode(leaving);
    ASSERT_EQ(code.size(), server::Store::kDigestDigits);
    const Outcome removed = admin({"account", "remove", code});
    EXPECT_EQ(removed.status, 0) << removed.err;
    const std::regex told(
        "removed account ([0-9a-f]{64}) \\(google_play, created "
        "[0-9]{4}-[0-9]{2}-[0-9]{2}T[0-9]{2}:[0-9]{2}:[0-9]{2}Z, last seen [^)]+\\)\n");
    std::smatch match;
    ASSERT_TRUE(std::regex_match(removed.out, match, told)) << removed.out;
    EXPECT_EQ(match[1].str(), server::hexDigits(server::accountDigest(leaving)));
    EXPECT_EQ(match[1].str().substr(0, code.size()), code);
    EXPECT_EQ(logIn(server.user, leaving), 404);
    EXPECT_EQ(logIn(server.user, playing), 200);
    const Outcome again = admin({"account", "remove", code});
    EXPECT_EQ(again.status, 1);
    EXPECT_NE(again.err.find("no account's digest begins with " + code), std::string::npos) << again.err;

    // Ten days pass; one player comes back; a prune of a week takes the other account only.
    EXPECT_EQ(admin({"accounts", "backdate", "864000"}).out, "moved 2 accounts\n");
    EXPECT_EQ(logIn(server.user, playing), 200);
    EXPECT_EQ(admin({"accounts", "prune", "--inactive", "11"}).out,
              "removed 0 accounts not seen for 11 days\n");
    EXPECT_EQ(admin({"accounts", "prune", "--inactive=7"}).out, "removed 1 accounts not seen for 7 days\n");
    EXPECT_EQ(logIn(server.user, idle), 404);
    EXPECT_EQ(logIn(server.user, playing), 200);
    EXPECT_EQ(admin({"accounts", "count"}).out, "1\n");
}

// A write's acknowledgement: what it made, and when its request was sent and its reply came.
struct Acknowledged {
    std::string what;
    Clock::time_point sent;
    Clock::time_point replied;
};

// Clients creating accounts and an operator adding notes while the test goes on, each a bounded number of
// times, until stopped.
class Load {
public:
    Load(const int port, const std::string& dir, const std::string& db) {
        for (int t = 0; t < kClients; ++t) {
            threads_.emplace_back([this, port] {
                for (int i = 0; i < kEach && !stop_; ++i) {
                    const Clock::time_point sent = Clock::now();
                    const std::string id = createAccount(port);
                    if (!id.empty()) {
                        record(accounts_, Acknowledged{id, sent, Clock::now()});
                    }
                }
            });
        }
        threads_.emplace_back([this, dir, db] {
            for (int i = 0; i < kEach && !stop_; ++i) {
                const Clock::time_point sent = Clock::now();
                const std::string text = "note " + std::to_string(i);
                if (serverkit::run(dir + "/notes", {"--db", db, "note", "add", text}).status == 0) {
                    record(notes_, Acknowledged{text, sent, Clock::now()});
                }
            }
        });
    }
    ~Load() { stop(); }

    void stop() {
        stop_ = true;
        for (std::thread& thread : threads_) {
            thread.join();
        }
        threads_.clear();
    }
    size_t accountsSoFar() {
        const std::lock_guard<std::mutex> lock(mutex_);
        return accounts_.size();
    }
    const std::vector<Acknowledged>& accounts() const { return accounts_; }
    const std::vector<Acknowledged>& notes() const { return notes_; }

private:
    static constexpr int kClients = 4;
    static constexpr int kEach = 3000;

    void record(std::vector<Acknowledged>& list, Acknowledged write) {
        const std::lock_guard<std::mutex> lock(mutex_);
        list.push_back(std::move(write));
    }

    std::atomic<bool> stop_{false};
    std::mutex mutex_;
    std::vector<Acknowledged> accounts_;
    std::vector<Acknowledged> notes_;
    std::vector<std::thread> threads_;
};

int shell(const std::string& command) {
    const int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST_P(AdminOn, ABackupTakenUnderLoadRestoresEveryWriteAcknowledgedBeforeItBegan) {
    prepare("backup");
    SERVERKIT_SKIP_WITHOUT(db);
    std::filesystem::create_directories(dir + "/notes");
    const std::string backup = dir + "/backup";
    std::string restored;
    Clock::time_point began;
    Clock::time_point ended;
    {
        RunningServer server(dir, db);
        Load load(server.user, dir, db);
        for (int i = 0; i < 2000 && load.accountsSoFar() < 100; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        ASSERT_GE(load.accountsSoFar(), 100u) << "the load did not get going";
        // SQLite's with the server's own command, PostgreSQL's as the manual page gives it.
        began = Clock::now();
        if (sqlite()) {
            const Outcome taken = serverkit::run(dir, {"--db", db, "backup", backup});
            ASSERT_EQ(taken.status, 0) << taken.err;
            EXPECT_TRUE(std::regex_match(
                taken.out, std::regex("backed up [0-9]+ accounts and [0-9]+ notes to " + backup + "\n")))
                << taken.out;
        } else {
            ASSERT_EQ(shell(serverkit::Postgres::get()->program("pg_dump") + " --format=custom --file='" +
                            backup + "' '" + db + "'"),
                      0);
        }
        ended = Clock::now();
        // The load goes on a little after the backup, then stops.
        const size_t after = load.accountsSoFar();
        for (int i = 0; i < 2000 && load.accountsSoFar() < after + 20; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        load.stop();

        if (sqlite()) {
            restored = dir + "/restored.db";
            const Outcome put = serverkit::run(dir, {"--db", restored, "restore", backup});
            ASSERT_EQ(put.status, 0) << put.err;
            EXPECT_NE(put.out.find(" from " + backup), std::string::npos) << put.out;
        } else {
            restored = serverkit::Postgres::get()->freshDatabase("restored");
            ASSERT_EQ(shell(serverkit::Postgres::get()->program("pg_restore") + " --no-owner --dbname='" +
                            restored + "' '" + backup + "'"),
                      0);
        }

        RunningServer again(dir, restored);
        size_t before = 0;
        size_t later = 0;
        for (const Acknowledged& account : load.accounts()) {
            const long status = logIn(again.user, account.what);
            if (account.replied < began) {
                ++before;
                EXPECT_EQ(status, 200) << "an account acknowledged before the backup is missing";
            } else if (account.sent > ended) {
                // Nothing from after the backup: it is the database at one moment.
                ++later;
                EXPECT_EQ(status, 404) << "an account made after the backup is in it";
            }
        }
        EXPECT_GE(before, 100u);
        EXPECT_GT(later, 0u);
        const std::string listed = serverkit::run(dir, {"--db", restored, "note", "list"}).out;
        for (const Acknowledged& note : load.notes()) {
            if (note.replied < began) {
                EXPECT_NE(listed.find("\t" + note.what + "\n"), std::string::npos) << note.what;
            }
        }
        RecordProperty("accounts_before_backup", std::to_string(before));
        RecordProperty("accounts_in_all", std::to_string(load.accounts().size()));
    }
    // A restored database is one the server checks as ready.
    EXPECT_EQ(serverkit::run(dir, {"--db", restored, "--check"}).status, 0);
}

TEST_P(AdminOn, BackupAndRestoreRefuseWhatWouldLoseTheDatabase) {
    prepare("backup-refused");
    SERVERKIT_SKIP_WITHOUT(db);
    ASSERT_EQ(admin({"note", "add", "kept"}).status, 0);
    if (!sqlite()) {
        // PostgreSQL has tools of its own for both, which the message names.
        for (const char* command : {"backup", "restore"}) {
            const Outcome outcome = admin({command, dir + "/copy"});
            EXPECT_EQ(outcome.status, 1);
            EXPECT_NE(outcome.err.find(command == std::string("backup") ? "pg_dump" : "pg_restore"),
                      std::string::npos)
                << outcome.err;
        }
        return;
    }
    std::ofstream(dir + "/not-a-database") << "hello, this is not SQLite";
    // A file that is no database of this server, a missing one, and the database itself: refused, and the
    // database is as it was.
    for (const std::string& from : {dir + "/not-a-database", dir + "/missing", db}) {
        const Outcome outcome = admin({"restore", from});
        EXPECT_EQ(outcome.status, 1) << from;
        EXPECT_NE(outcome.err.find("quarvel-server: "), std::string::npos);
    }
    EXPECT_EQ(admin({"backup", db}).status, 1);
    EXPECT_EQ(admin({"note", "list"}).out, "11\tkept\n");
    // An older backup is replaced only by a whole new one: a backup into a folder that does not exist
    // fails and leaves nothing behind.
    ASSERT_EQ(admin({"backup", dir + "/copy"}).status, 0);
    const std::string first = serverkit::readAll(dir + "/copy");
    EXPECT_EQ(admin({"backup", dir + "/missing-folder/copy"}).status, 1);
    ASSERT_EQ(admin({"note", "add", "more"}).status, 0);
    ASSERT_EQ(admin({"backup", dir + "/copy"}).status, 0);
    EXPECT_NE(serverkit::readAll(dir + "/copy"), first);
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
        EXPECT_EQ(entry.path().filename().string().find(".partial"), std::string::npos) << entry.path();
    }
    // The copy is a file of its own (no log beside it), readable by its owner alone.
    EXPECT_FALSE(std::filesystem::exists(dir + "/copy-wal"));
    EXPECT_EQ(std::filesystem::status(dir + "/copy").permissions() & std::filesystem::perms::all,
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    ASSERT_EQ(serverkit::run(dir, {"--db", dir + "/other.db", "restore", dir + "/copy"}).out,
              "restored 0 accounts and 2 notes from " + dir + "/copy\n");
    EXPECT_EQ(serverkit::run(dir, {"--db", dir + "/other.db", "note", "list"}).out, "11\tkept\n12\tmore\n");
}

INSTANTIATE_TEST_SUITE_P(Backends, AdminOn, ::testing::ValuesIn(serverkit::kBackends),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                             return std::string(info.param);
                         });

TEST(AdminDigest, TheCreditsScreenShowsTheBeginningOfTheDigestTheServerKeeps) {
    // The game's SHA-256 and the server's (OpenSSL's) agree, across the lengths where the padding changes.
    for (size_t length = 0; length <= 200; ++length) {
        std::string bytes;
        for (size_t i = 0; i < length; ++i) {
            bytes += static_cast<char>((i * 37 + length) & 0xFF);
        }
        ASSERT_EQ(Sha256::digest(bytes), server::accountDigest(bytes)) << length;
    }
    for (int i = 0; i < 20; ++i) {
        const std::string id = server::randomAccountID();
        EXPECT_EQ(creditsCode(id), server::hexDigits(server::accountDigest(id)).substr(0, 16));
    }
    EXPECT_EQ(Dialog::ACCOUNT_DIGITS, server::Store::kDigestDigits);
}

// quarvel-server serve with `arguments`, until it says where it listens; returns that line.
std::string listeningLine(const std::string& dir, const std::vector<std::string>& arguments) {
    const std::string out = dir + "/listen-stdout.txt";
    const pid_t pid = serverkit::spawn(arguments, "", out, dir + "/listen-stderr.txt");
    std::string line;
    for (int i = 0; i < 1000 && pid > 0; ++i) {
        line = serverkit::readAll(out);
        if (line.find('\n') != std::string::npos) {
            break;
        }
        usleep(10000);
    }
    kill(pid, SIGTERM);
    serverkit::waitFor(pid);
    return line.empty() ? serverkit::readAll(dir + "/listen-stderr.txt") : line;
}

TEST(AdminConfig, TheFileGivesTheOptionsAndTheCommandLineWins) {
    const std::string dir = serverkit::scratch("admin-config");
    const std::string config = dir + "/quarvel-server.conf";
    std::ofstream(config) << "# The service's database and address.\n"
                          << "db = " << dir << "/from-file.db\n"
                          << "\n"
                          << "  host=localhost\n"
                          << "ports = 0,0   \n";
    EXPECT_EQ(serverkit::run(dir, {"--config", config, "note", "add", "one"}).status, 0);
    EXPECT_TRUE(std::filesystem::exists(dir + "/from-file.db"));
    // Host and ports are no options of note add: the file's are left to serve.
    EXPECT_EQ(serverkit::run(dir, {"note", "list", "--config=" + config}).out, "11\tone\n");
    EXPECT_EQ(
        serverkit::run(dir, {"--config", config, "--db", dir + "/given.db", "note", "add", "two"}).status, 0);
    EXPECT_EQ(serverkit::run(dir, {"--db", dir + "/given.db", "note", "list"}).out, "11\ttwo\n");
    EXPECT_EQ(serverkit::run(dir, {"--config", config, "note", "list"}).out, "11\tone\n");

    EXPECT_TRUE(
        std::regex_match(listeningLine(dir, {"--config", config, "serve"}),
                         std::regex("quarvel-server: listening on localhost ad=[0-9]+ user=[0-9]+\n")));
    EXPECT_TRUE(
        std::regex_match(listeningLine(dir, {"--config", config, "serve", "--host", "127.0.0.1"}),
                         std::regex("quarvel-server: listening on 127\\.0\\.0\\.1 ad=[0-9]+ user=[0-9]+\n")));
}

TEST(AdminConfig, AWrongFileIsRefusedNamingItsLine) {
    const std::string dir = serverkit::scratch("admin-config-wrong");
    struct Case {
        std::string text;
        std::string told;
        int status;
    };
    for (const Case& c : {
             Case{"db = a.db\nplatform = google_play\n", ":2: no such key: platform", 1},
             Case{"db = a.db\ndb = b.db\n", ":2: db is given twice", 1},
             Case{"# fine\ndb a.db\n", ":2: not KEY = VALUE", 1},
             Case{"db = a\x01.db\n", ":1: the line holds a control character", 1},
             Case{"db = a.db\r\n", ":1: the line holds a control character", 1},
             Case{std::string(70000, '#'), "longer than 64 KiB", 1},
             Case{"db =\n", "--db needs a file", 2},
             // A value is checked as the option's would be (the last case: the file stays for what follows).
             Case{"db = " + dir + "/a.db\nports = 70000,1\n", "--ports takes two ports", 2},
         }) {
        SCOPED_TRACE(c.told);
        std::ofstream(dir + "/c.conf", std::ios::binary | std::ios::trunc) << c.text;
        const Outcome outcome = serverkit::run(dir, {"--config", dir + "/c.conf", "serve"});
        EXPECT_EQ(outcome.status, c.status) << outcome.err;
        EXPECT_NE(outcome.err.find(c.told), std::string::npos) << outcome.err;
    }
    // The command line's value wins over the file's, even over a wrong one.
    EXPECT_TRUE(
        std::regex_match(listeningLine(dir, {"--config", dir + "/c.conf", "serve", "--ports", "0,0"}),
                         std::regex("quarvel-server: listening on 127\\.0\\.0\\.1 ad=[0-9]+ user=[0-9]+\n")));
    const Outcome missing = serverkit::run(dir, {"--config", dir + "/none.conf", "accounts", "count"});
    EXPECT_EQ(missing.status, 1);
    EXPECT_NE(missing.err.find("cannot read the configuration file " + dir + "/none.conf"),
              std::string::npos);
}

}  // namespace
