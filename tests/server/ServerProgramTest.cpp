// The quarvel-server executable: serving until a signal, keeping its data across restarts, its
// administration commands and where it puts its database.
#include <unistd.h>

#include <ctime>
#include <filesystem>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "DailyKit.h"
#include "ServerKit.h"

using serverkit::Outcome;
using serverkit::post;
using serverkit::replyOf;
using serverkit::request;
using serverkit::RunningServer;

namespace {

// Registers an account over HTTP with command 1 on /user and returns the id from the 101 reply. No
// answer, a body without "data=" or another command gives an empty string, so callers that check
// for 32 characters also catch a failed request.
std::string createAccount(const RunningServer& server) {
    OutputStream out;
    out.writeUTF("google_play");
    const auto reply = replyOf(post(server.user, "/user", request(1, out)));
    if (!reply || reply->cmd != 101) {
        return std::string();
    }
    return reply->stream().readUTF();
}

// The tests that run against each back end: a SQLite file in the test's folder, or a database of its own
// on the test program's PostgreSQL server.
class ServerOn : public ::testing::TestWithParam<const char*> {
protected:
    // The test's folder, and its database in `db`; empty when the back end is not at hand.
    std::string prepare(const std::string& name) {
        // The back end is part of the folder name, such as restart-sqlite, so the two variants of
        // a test never empty each other's files.
        const std::string dir = serverkit::scratch(name + "-" + GetParam());
        // For SQLite this only builds a path and the file does not exist yet; for PostgreSQL the
        // database is created here, without tables.
        db = serverkit::freshDatabase(GetParam(), dir, name);
        return dir;
    }
    // GetParam() is a C string, so it is wrapped in std::string to compare the text and not the
    // pointers.
    bool sqlite() const { return std::string(GetParam()) == "sqlite"; }

    std::string db;
};

TEST_P(ServerOn, ARestartKeepsAccountsNotesAndAdSettings) {
    const std::string dir = prepare("restart");
    // The skip has to stand in the test body and after prepare(), because GTEST_SKIP returns from
    // the function it is written in and the macro looks at `db`.
    SERVERKIT_SKIP_WITHOUT(db);
    std::string id;
    {
        RunningServer server(dir, db);
        id = createAccount(server);
        ASSERT_EQ(id.size(), 32u);
        // The administration works on the file while the server runs.
        EXPECT_EQ(serverkit::run(dir, {"--db", db, "note", "add", "Knock knock.\n\nWho is there?"}).out,
                  "added note 11\n");
        // Without --platform and --game this changes the default row. No other row exists here, so
        // the request for google_play and quarvel at the end of the test is answered from it.
        EXPECT_EQ(serverkit::run(dir, {"--db", db, "ad", "set", "--banner", "2,0,0,0,0,1"}).status, 0);
        // A process killed by the signal itself would give 128 + 15 = 143, so 0 shows that the
        // server caught SIGTERM and ended by its own exit.
        EXPECT_EQ(server.stop(SIGTERM), 0);
    }
    // The second server picks new free ports, so requests from here on must use this object's
    // `user` and `ad`.
    RunningServer server(dir, db);
    OutputStream login;
    login.writeUTF(id);
    const auto loggedIn = replyOf(post(server.user, "/user", request(2, login)));
    ASSERT_TRUE(loggedIn);
    EXPECT_EQ(loggedIn->cmd, 102);

    OutputStream ask;
    ask.writeInt(10);
    const auto notes = replyOf(post(server.user, "/note", request(1, ask)));
    ASSERT_TRUE(notes);
    // The stream is opened over the bytes held in `notes`, which therefore stays in a named
    // variable while it is read. The reads must follow the order in which the payload was written.
    InputStream in = notes->stream();
    EXPECT_EQ(in.readInt(), 1);
    EXPECT_EQ(in.readInt(), 11);
    EXPECT_EQ(in.readUTF(), "Knock knock.\n\nWho is there?");

    OutputStream refresh;
    refresh.writeUTF("google_play");
    refresh.writeUTF("quarvel");
    const auto ad = replyOf(post(server.ad, "/ad", request(1, refresh)));
    ASSERT_TRUE(ad);
    InputStream settings = ad->stream();
    // The test never set a unit name, so this is the one the default row starts with; the
    // character after it is the first of the six banner values set above.
    EXPECT_EQ(settings.readUTF(), "quarvel-banner-default");
    EXPECT_EQ(settings.readChar(), 2);
    EXPECT_EQ(server.stop(SIGINT), 0);
    // One account after two server runs: the restart kept it, and logging in did not add another.
    EXPECT_EQ(serverkit::run(dir, {"--db", db, "accounts", "count"}).out, "1\n");
}

TEST_P(ServerOn, IdleConnectionsDoNotKeepOthersWaiting) {
    const std::string dir = prepare("idle");
    SERVERKIT_SKIP_WITHOUT(db);
    RunningServer server(dir, db);
    // Clients that connect and never send a byte, more than any pool of threads would hold; from four
    // addresses other than the real client's, each under the limit one address may hold.
    std::vector<int> idle;
    for (int i = 0; i < 200; ++i) {
        const int fd = serverkit::connectFrom("127.0.0." + std::to_string(2 + i % 4), server.user);
        ASSERT_GE(fd, 0);
        idle.push_back(fd);
    }
    EXPECT_EQ(createAccount(server).size(), 32u);
    for (const int fd : idle) {
        close(fd);
    }
}

TEST_P(ServerOn, AdminCommandsShowAndChangeWhatIsServed) {
    const std::string dir = prepare("admin");
    SERVERKIT_SKIP_WITHOUT(db);
    // Takes the arguments by value so that it can put --db in front of its own copy; each call is
    // a separate process, so what one command sees of another has gone through the database.
    const auto run = [&](std::vector<std::string> arguments, const std::string& input = "") {
        arguments.insert(arguments.begin(), {"--db", db});
        return serverkit::run(dir, arguments, input);
    };
    EXPECT_EQ(run({"accounts", "count"}).out, "0\n");
    EXPECT_NE(run({"note", "list"}).out.find("no notes yet"), std::string::npos);
    EXPECT_EQ(run({"note", "add", "first"}).out, "added note 11\n");
    // "-" reads the text from standard input, without the final newline.
    EXPECT_EQ(run({"note", "add", "-"}, "second\nline\n").out, "added note 12\n");
    // The "--" ends the options, so a text that starts with a dash is taken as the note.
    EXPECT_EQ(run({"note", "add", "--", "-dash"}).out, "added note 13\n");
    // One note to a line, number and text parted by a tab. The line break inside note 12 is
    // printed as a backslash and an n, which keeps the listing at one line per note.
    EXPECT_EQ(run({"note", "list"}).out, "11\tfirst\n12\tsecond\\nline\n13\t-dash\n");

    // The numbers all differ, so each label in the output can be matched to its place in the list:
    // the fourth banner value, 4, must appear as pause. 255 is the largest value taken; the next
    // test has 256 refused.
    const Outcome set =
        run({"ad", "set", "--platform", "google_play", "--game", "quarvel", "--banner-unit", "unit-b",
             "--insert-unit", "unit-i", "--banner", "1,2,3,4,5,6", "--insert", "7,8,9,255"});
    EXPECT_EQ(set.status, 0) << set.err;
    const std::string shown = run({"ad", "show", "google_play", "quarvel"}).out;
    for (const char* expected : {"unit-b", "menu 1, round 2, options 3, pause 4, win 5, game over 6",
                                 "unit-i", "first 7, win 8, game over 9, end 255"}) {
        EXPECT_NE(shown.find(expected), std::string::npos) << expected << " in " << shown;
    }
    // Changing one value of a row keeps the others.
    EXPECT_EQ(
        run({"ad", "set", "--platform", "google_play", "--game", "quarvel", "--insert", "0,0,0,1"}).status,
        0);
    // Only --insert was given the second time, so the banner numbers must be the old ones and the
    // insert numbers the new ones.
    const std::string changed = run({"ad", "show", "google_play", "quarvel"}).out;
    EXPECT_NE(changed.find("menu 1, round 2"), std::string::npos) << changed;
    EXPECT_NE(changed.find("first 0, win 0, game over 0, end 1"), std::string::npos) << changed;
    // Another game gets the default row, and says so.
    EXPECT_NE(run({"ad", "show", "google_play", "other"}).out.find("the default row"), std::string::npos);
    const std::string all = run({"ad", "show"}).out;
    // Position 0 means that the default row is listed first, ahead of the rows for single games.
    EXPECT_EQ(all.find("default"), 0u) << all;
    EXPECT_NE(all.find("platform google_play, game quarvel"), std::string::npos) << all;

    RunningServer server(dir, db);
    createAccount(server);
    createAccount(server);
    // The ids returned above are not looked at; this count is what shows that both accounts were
    // made, and that the command sees them while the server runs.
    EXPECT_EQ(run({"accounts", "count"}).out, "2\n");
    EXPECT_EQ(run({"accounts", "backdate", "1800"}).out, "moved 2 accounts\n");
}

TEST_P(ServerOn, BadAdministrationValuesAreRefusedAndChangeNothing) {
    const std::string dir = prepare("admin-bad");
    SERVERKIT_SKIP_WITHOUT(db);
    ASSERT_EQ(serverkit::run(dir, {"--db", db, "note", "add", "kept"}).status, 0);
    const std::string before = serverkit::run(dir, {"--db", db, "ad", "show"}).out;
    struct Case {
        std::vector<std::string> arguments;
        std::string input;
    };
    const Case cases[] = {
        {{"ad", "set", "--banner", "1,2,3,4,5,256"}, ""},
        {{"ad", "set", "--banner", "1,2,3,4,5"}, ""},
        {{"ad", "set", "--banner", "1,2,3,4,5,6,7"}, ""},
        {{"ad", "set", "--banner", "1,2,,4,5,6"}, ""},
        {{"ad", "set", "--banner", "-1,2,3,4,5,6"}, ""},
        {{"ad", "set", "--insert", "1,2,3,x"}, ""},
        {{"ad", "set", "--insert", "99999999999999999999,0,0,0"}, ""},
        {{"ad", "set", "--banner-unit", ""}, ""},
        {{"ad", "set", "--banner-unit", std::string(256, 'u')}, ""},
        {{"ad", "set", "--insert-unit", "tab\there"}, ""},
        {{"ad", "set", "--platform", "google_play", "--banner", "1,1,1,1,1,1"}, ""},
        {{"ad", "set"}, ""},
        {{"ad", "set", "--banner"}, ""},
        {{"ad", "show", "only-platform"}, ""},
        {{"note", "add", ""}, ""},
        {{"note", "add", "-"}, std::string(32768, 'n')},
        {{"note", "add", "bad \xC3\x28 utf-8"}, ""},
        {{"note", "add", std::string("nul\x01", 4)}, ""},
        {{"note", "add", "one", "two"}, ""},
        {{"note", "delete", "11"}, ""},
        {{"note", "edit", "11"}, ""},
        {{"note", "edit", "11", ""}, ""},
        {{"note", "edit", "11", "-"}, std::string(32768, 'n')},
        {{"note", "edit", "eleven", "text"}, ""},
        {{"note", "remove", "10"}, ""},
        {{"note", "remove", "99999"}, ""},
        {{"note", "remove", "11", "12"}, ""},
        {{"account"}, ""},
        {{"account", "forget", "0123456789abcdef"}, ""},
        {{"account", "remove", "0123456789abcde"}, ""},
        {{"account", "remove", std::string(65, '0')}, ""},
        {{"account", "remove", "0123456789abcdeg"}, ""},
        {{"account", "remove", "0123456789abcdef", "--inactive", "3"}, ""},
        {{"accounts", "prune"}, ""},
        {{"accounts", "prune", "--inactive", "0"}, ""},
        {{"accounts", "prune", "--inactive", "36501"}, ""},
        {{"accounts", "prune", "--inactive", "7d"}, ""},
        {{"accounts", "prune", "7"}, ""},
        {{"accounts", "count", "--inactive", "7"}, ""},
        {{"backup"}, ""},
        {{"backup", "a", "b"}, ""},
        {{"restore"}, ""},
        {{"--config=", "accounts", "count"}, ""},
        {{"accounts", "backdate", "-5"}, ""},
        {{"accounts"}, ""},
        {{"serve", "--ports", "2005"}, ""},
        {{"serve", "--ports", "70000,2007"}, ""},
        {{"serve", "--host", "example.com"}, ""},
        {{"serve", "--request-timeout", "0"}, ""},
        {{"serve", "--per-address", "-1"}, ""},
        {{"serve", "--integrity-check", "1d"}, ""},
        {{"serve", "--metrics-port", "65536"}, ""},
        {{"serve", "--metrics-port", "-1"}, ""},
        {{"serve", "--metrics-host", "127.0.0.1"}, ""},
        {{"serve", "--metrics-port", "0", "--metrics-host", "metrics.example"}, ""},
        {{"note", "list", "--metrics-port", "0"}, ""},
        {{"frobnicate"}, ""},
        {{}, ""},
    };
    for (const Case& c : cases) {
        std::vector<std::string> arguments = c.arguments;
        arguments.insert(arguments.begin(), {"--db", db});
        SCOPED_TRACE(arguments.size() > 3 ? arguments[2] + " " + arguments[3] + " " + arguments.back()
                                          : arguments.back());
        const Outcome outcome = serverkit::run(dir, arguments, c.input);
        EXPECT_EQ(outcome.status, 2) << outcome.err;
        EXPECT_NE(outcome.err.find("quarvel-server: "), std::string::npos);
    }
    EXPECT_EQ(serverkit::run(dir, {"--db", db, "ad", "show"}).out, before);
    EXPECT_EQ(serverkit::run(dir, {"--db", db, "note", "list"}).out, "11\tkept\n");
    // The longest text the game can read is taken.
    EXPECT_EQ(serverkit::run(dir, {"--db", db, "note", "add", "-"}, std::string(32767, 'n')).out,
              "added note 12\n");
}

// Needs no PostgreSQL server, so it is a plain TEST: the host is a socket folder that is never
// created, and connecting must fail.
TEST(ServerProgram, AnUnreachableDatabaseIsReportedWithoutItsPassword) {
    const std::string dir = serverkit::scratch("unreachable");
    const std::string uri = "postgresql://quarvel:sekret-pw@/quarvel?host=" + dir + "/no-such-socket";
    for (const std::vector<std::string>& arguments :
         {std::vector<std::string>{"--db", uri, "--check"},
          std::vector<std::string>{"--db", uri, "accounts", "count"},
          std::vector<std::string>{"--db", uri, "serve", "--ports", "0,0"}}) {
        SCOPED_TRACE(arguments.back());
        // run() waits for the process to end, so the serve case returns only because the server
        // gives up when it cannot reach its database.
        const Outcome outcome = serverkit::run(dir, arguments);
        EXPECT_EQ(outcome.status, 1);
        EXPECT_NE(outcome.err.find("cannot use the database postgresql://quarvel:***@/quarvel"),
                  std::string::npos)
            << outcome.err;
        // Looks for just the first part of the password, so that a cut-off copy in the message is
        // caught too.
        EXPECT_EQ(outcome.err.find("sekret"), std::string::npos) << outcome.err;
    }
}

TEST(ServerProgram, HelpListsEveryCommand) {
    const std::string dir = serverkit::scratch("help");
    const Outcome help = serverkit::run(dir, {"--help"});
    EXPECT_EQ(help.status, 0);
    for (const char* command : {"serve",
                                "--host",
                                "--ports",
                                "--db",
                                "note add",
                                "note list",
                                "note edit",
                                "note remove",
                                "ad show",
                                "ad set",
                                "--banner-unit",
                                "--insert-unit",
                                "--banner",
                                "--insert",
                                "account remove",
                                "accounts count",
                                "accounts backdate",
                                "accounts prune",
                                "--inactive",
                                "backup",
                                "restore",
                                "--config",
                                "/etc/quarvel-server.conf",
                                "--check",
                                "postgresql://",
                                "/health",
                                "--request-timeout",
                                "--per-address",
                                "--integrity-check",
                                "/daily",
                                "--metrics-port",
                                "--metrics-host",
                                "/metrics"}) {
        EXPECT_NE(help.out.find(command), std::string::npos) << command;
    }
}

TEST(ServerProgram, TheDatabaseLivesInTheDataFolderUnlessTold) {
    const std::string dir = serverkit::scratch("folder");
    // A non-empty `env` replaces the whole environment, so XDG_DATA_HOME from the tester's shell
    // cannot leak into the first case. The homeless run passes PATH for the same reason: an empty
    // list would inherit the caller's HOME.
    struct Case {
        std::vector<std::string> env;
        std::string expected;
    };
    for (const Case& c :
         {Case{{"HOME=" + dir + "/home"}, dir + "/home/.local/share/quarvel-server/server.db"},
          Case{{"HOME=" + dir + "/home", "XDG_DATA_HOME=" + dir + "/xdg"},
               dir + "/xdg/quarvel-server/server.db"}}) {
        SCOPED_TRACE(c.expected);
        const Outcome outcome = serverkit::run(dir, {"note", "add", "where"}, "", c.env);
        EXPECT_EQ(outcome.status, 0) << outcome.err;
        EXPECT_TRUE(std::filesystem::exists(c.expected));
    }
    // With no home to put it in, it asks for --db.
    const Outcome homeless = serverkit::run(dir, {"accounts", "count"}, "", {"PATH=/usr/bin"});
    EXPECT_EQ(homeless.status, 1);
    EXPECT_NE(homeless.err.find("--db"), std::string::npos);
}

TEST_P(ServerOn, CheckTellsWhetherTheDatabaseIsReadyAndChangesNothing) {
    const std::string dir = prepare("check");
    SERVERKIT_SKIP_WITHOUT(db);
    // Nothing there yet: no file, or a database without the tables.
    const Outcome empty = serverkit::run(dir, {"--db", db, "--check"});
    EXPECT_EQ(empty.status, 1);
    EXPECT_NE(empty.err.find("quarvel-server: check failed: "), std::string::npos) << empty.err;
    if (sqlite()) {
        EXPECT_FALSE(std::filesystem::exists(db)) << "the check made the file";
    }
    const Outcome again = serverkit::run(dir, {"--db", db, "--check"});
    EXPECT_EQ(again.status, 1) << "the check created the schema";
    ASSERT_EQ(serverkit::run(dir, {"--db", db, "accounts", "count"}).status, 0);
    const Outcome ready = serverkit::run(dir, {"--check", "--db", db});
    EXPECT_EQ(ready.status, 0) << ready.err;
    EXPECT_NE(ready.out.find("is ready (schema version 2)"), std::string::npos) << ready.out;
    EXPECT_EQ(serverkit::run(dir, {"--db", db, "--check", "note", "list"}).status, 2);
}

TEST_P(ServerOn, EveryRequestIsLoggedOnOneLineAndTheHealthURLAnswersOnBothPorts) {
    const std::string dir = prepare("log");
    SERVERKIT_SKIP_WITHOUT(db);
    std::string id;
    const std::time_t started = std::time(nullptr);
    {
        // A zone 5 h 45 min east of UTC (a POSIX rule, so no zone files are needed): a time written in its
        // hours would be caught.
        std::vector<std::string> env = {"TZ=QVL-5:45"};
        for (char** e = environ; *e; ++e) {
            env.emplace_back(*e);
        }
        RunningServer server(dir, db, {}, env);
        id = createAccount(server);
        ASSERT_EQ(id.size(), 32u);
        OutputStream login;
        login.writeUTF(id);
        EXPECT_EQ(post(server.user, "/user", request(2, login)).status, 200);
        EXPECT_EQ(post(server.user, "/user", "!!").status, 400);
        for (const int port : {server.ad, server.user}) {
            const serverkit::Response health = post(port, "/health", "", "GET");
            EXPECT_EQ(health.status, 200);
            EXPECT_EQ(health.body, "ok");
            EXPECT_EQ(post(port, "/health", "").status, 405);
        }
        // A client of another address is logged with its own.
        const int fd = serverkit::connectFrom("127.0.0.3", server.ad);
        ASSERT_GE(fd, 0);
        const std::string ask = "GET /health HTTP/1.0\r\n\r\n";
        ASSERT_EQ(write(fd, ask.data(), ask.size()), static_cast<ssize_t>(ask.size()));
        char answer[256] = {};
        EXPECT_GT(read(fd, answer, sizeof answer - 1), 0);
        close(fd);
        EXPECT_EQ(server.stop(), 0);
    }
    const std::time_t ended = std::time(nullptr);
    const std::string log = serverkit::readAll(dir + "/serve-stderr.txt");
    EXPECT_EQ(log.find(id), std::string::npos) << "an account id in the log";
    // Every line of the log begins with the time it was written, in UTC to the millisecond.
    const std::regex stamped(
        "([0-9]{4})-([0-9]{2})-([0-9]{2})T([0-9]{2}):([0-9]{2}):([0-9]{2})\\.[0-9]{3}Z quarvel-server: (.*)");
    const std::regex line(
        "request client=127\\.0\\.0\\.[0-9]+ port=(ad|user) method=[A-Z]+ path=/[a-z]+ command=-?[0-9]+ "
        "status=[0-9]{3} ms=[0-9]+\\.[0-9]{3} bytes=[0-9]+( reason=\"[^\"]*\")?");
    std::vector<std::string> requests;
    std::istringstream lines(log);
    for (std::string text; std::getline(lines, text);) {
        std::smatch parts;
        ASSERT_TRUE(std::regex_match(text, parts, stamped)) << text;
        std::tm utc = {};
        utc.tm_year = std::stoi(parts[1]) - 1900;
        utc.tm_mon = std::stoi(parts[2]) - 1;
        utc.tm_mday = std::stoi(parts[3]);
        utc.tm_hour = std::stoi(parts[4]);
        utc.tm_min = std::stoi(parts[5]);
        utc.tm_sec = std::stoi(parts[6]);
        const std::time_t when = timegm(&utc);
        EXPECT_GE(when, started - 1) << text;
        EXPECT_LE(when, ended + 1) << text;
        const std::string rest = parts[7];
        if (rest.rfind("request ", 0) == 0) {
            EXPECT_TRUE(std::regex_match(rest, line)) << text;
            requests.push_back(rest);
        }
    }
    ASSERT_EQ(requests.size(), 8u) << log;
    EXPECT_NE(requests[0].find("client=127.0.0.1 port=user method=POST path=/user command=1 status=200"),
              std::string::npos);
    EXPECT_NE(requests[1].find("command=2 status=200"), std::string::npos);
    EXPECT_NE(requests[2].find("command=-1 status=400"), std::string::npos);
    EXPECT_NE(requests[3].find("port=ad method=GET path=/health command=-1 status=200"), std::string::npos);
    EXPECT_NE(requests[7].find("client=127.0.0.3 port=ad method=GET path=/health"), std::string::npos);
}

TEST_P(ServerOn, TwoPlayersOfOneDayGetTheirRanksAndAForgedClaimIsLoggedOnceWithoutItsId) {
    const std::string dir = prepare("daily");
    SERVERKIT_SKIP_WITHOUT(db);
    // The server's own clock: the day is today's as it counts it (a test across midnight still lands on
    // yesterday, which it takes too).
    const int day = dailykit::dayOf(static_cast<std::int64_t>(std::time(nullptr)));
    dailykit::Game low = dailykit::play(day, "greedy");
    dailykit::Game high = dailykit::play(day, "lookahead");
    if (low.score > high.score) {
        std::swap(low, high);
    }
    ASSERT_LT(low.score, high.score);
    std::string first;
    std::string second;
    std::string forger;
    {
        RunningServer server(dir, db);
        first = createAccount(server);
        second = createAccount(server);
        const auto daily = [&](const std::string& body) { return post(server.user, "/daily", body); };
        // The first to enter has the lower score: rank 1 of 1, then rank 2 of 2 once the better game is in.
        const auto alone = dailykit::tableOf(daily(dailykit::submit(first, day, "Ann", low.score, low.taps)));
        ASSERT_TRUE(alone);
        EXPECT_EQ(alone->rank, 1);
        EXPECT_EQ(alone->entries, 1);
        const auto top =
            dailykit::tableOf(daily(dailykit::submit(second, day, "Bob", high.score, high.taps)));
        ASSERT_TRUE(top);
        EXPECT_EQ(top->score, high.score);
        EXPECT_EQ(top->rank, 1);
        EXPECT_EQ(top->entries, 2);
        ASSERT_EQ(top->top.size(), 2u);
        EXPECT_EQ(top->top[0].name, "Bob");
        EXPECT_TRUE(top->top[0].mine);
        EXPECT_EQ(top->top[1].name, "Ann");
        EXPECT_EQ(top->top[1].score, low.score);
        EXPECT_FALSE(top->top[1].mine);
        const auto looked = dailykit::tableOf(daily(dailykit::standings(first, day)));
        ASSERT_TRUE(looked);
        EXPECT_EQ(looked->score, low.score);
        EXPECT_EQ(looked->rank, 2);
        EXPECT_TRUE(looked->top[1].mine);
        // A third player claims a point more than the game gives.
        forger = createAccount(server);
        EXPECT_EQ(daily(dailykit::submit(forger, day, "Eve", high.score + 1, high.taps)).status, 400);
        EXPECT_EQ(server.stop(), 0);
    }
    const std::string log = serverkit::readAll(dir + "/serve-stderr.txt");
    // Kept across a restart, and the page shows the table.
    RunningServer server(dir, db);
    const auto kept = dailykit::tableOf(post(server.user, "/daily", dailykit::standings("", day)));
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->entries, 2);
    const serverkit::Response page = post(server.user, "/daily", "", "GET");
    EXPECT_EQ(page.status, 200);
    EXPECT_NE(page.body.find("<td class=\"name\">Bob</td>"), std::string::npos) << page.body;
    EXPECT_EQ(server.stop(), 0);

    for (const std::string& id : {first, second, forger}) {
        EXPECT_EQ(log.find(id), std::string::npos) << "an account id in the log";
    }
    size_t refusals = 0;
    for (size_t at = log.find("the claimed score"); at != std::string::npos;
         at = log.find("the claimed score", at + 1)) {
        ++refusals;
    }
    EXPECT_EQ(refusals, 1u) << log;
    EXPECT_NE(log.find("path=/daily command=1 status=400"), std::string::npos) << log;
}

// Runs every TEST_P of ServerOn once for each back end, and the function names the variants, as in
// Backends/ServerOn.IdleConnectionsDoNotKeepOthersWaiting/sqlite. GoogleTest takes only letters,
// digits and underscores there, which a new entry in kBackends must respect.
INSTANTIATE_TEST_SUITE_P(Backends, ServerOn, ::testing::ValuesIn(serverkit::kBackends),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                             return std::string(info.param);
                         });

}  // namespace
