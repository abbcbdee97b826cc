// The five commands and every kind of bad request, over real HTTP on loopback, against the server's store,
// exchange and HTTP front in this process with a clock the test sets.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "Exchange.h"
#include "HttpFront.h"
#include "ServerKit.h"
#include "Store.h"

using serverkit::post;
using serverkit::replyOf;
using serverkit::request;
using serverkit::utf;

namespace {

// Runs each test once per storage backend, against a server built from scratch in SetUp. The store
// opens a fresh database, the exchange works on the store and reads the test's clock, and the
// front passes HTTP requests to the exchange, so they are built in that order and taken down in
// reverse. The helpers encode a request, post it to the port the front currently has and decode
// the reply. Tests move time by changing the clock instead of sleeping, and check effects both
// through replies and directly on the store.
class ExchangeTest : public ::testing::TestWithParam<const char*> {
protected:
    void SetUp() override {
        std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        // The name of a parameterized test ends in a slash and the parameter, as in "X/sqlite".
        // Without the replacement the slash would act as a path separator in the scratch folder's
        // name.
        std::replace(name.begin(), name.end(), '/', '-');
        dir = serverkit::scratch("exchange-" + name);
        database = serverkit::freshDatabase(GetParam(), dir, name);
        SERVERKIT_SKIP_WITHOUT(database);
        store = server::openStore(database);
        // The exchange asks for the time through this lambda, so a change to the clock shows in
        // the requests that follow.
        exchange = std::make_unique<server::Exchange>(*store, [this] { return clock.load(); });
        front = std::make_unique<server::HttpFront>(*exchange);
        // Port 0 lets the system pick free ports. The helpers therefore ask the front for its port
        // on each call, which also keeps them right after a test has replaced the front.
        front->start("127.0.0.1", 0, 0);
    }

    serverkit::Response user(const std::string& body) { return post(front->userPort(), "/user", body); }

    std::string create(const std::string& platform = "google_play") {
        OutputStream out;
        out.writeUTF(platform);
        const auto reply = replyOf(user(request(1, out)));
        EXPECT_TRUE(reply);
        // An ASSERT macro can only be used in a function returning void, so a missing reply is
        // recorded as a failure above and the function leaves by hand before reading from it.
        if (!reply) {
            return std::string();
        }
        EXPECT_EQ(reply->cmd, 101);
        InputStream in = reply->stream();
        const std::string id = in.readUTF();
        // Nothing may follow the id: leftover bytes would mean the reply's layout differs from
        // what the game reads.
        EXPECT_EQ(in.available(), 0);
        return id;
    }

    // The seconds a log-in reports, or -1 without a 102 reply.
    int logIn(const std::string& id) {
        OutputStream out;
        out.writeUTF(id);
        const auto reply = replyOf(user(request(2, out)));
        // 0 is a valid time away, so failure needs a value of its own. The callers' comparisons
        // with 0 or more then fail on a refused log-in.
        if (!reply || reply->cmd != 102) {
            return -1;
        }
        InputStream in = reply->stream();
        const int seconds = in.readInt();
        EXPECT_EQ(in.readInt(), 0);
        EXPECT_EQ(in.available(), 0);
        return seconds;
    }

    // Returns the raw response, not a decoded package, because callers also check the status: 200
    // for a known account, 404 for an unknown one.
    serverkit::Response heartbeat(const std::string& id) {
        OutputStream out;
        out.writeUTF(id);
        return user(request(3, out));
    }

    std::vector<server::Note> notesAfter(const int id) {
        OutputStream out;
        out.writeInt(id);
        const auto reply = replyOf(post(front->userPort(), "/note", request(1, out)));
        std::vector<server::Note> notes;
        EXPECT_TRUE(reply);
        if (!reply) {
            return notes;
        }
        EXPECT_EQ(reply->cmd, 101);
        InputStream in = reply->stream();
        const int n = in.readInt();
        // The count comes from the reply itself. Stopping at an overrun keeps a wrong count from
        // filling the list with notes that were never sent.
        for (int i = 0; i < n && !in.isOverrun(); ++i) {
            const int noteID = in.readInt();
            notes.push_back(server::Note{noteID, in.readUTF()});
        }
        EXPECT_FALSE(in.isOverrun());
        EXPECT_EQ(in.available(), 0);
        return notes;
    }

    bool sqlite() const { return std::string(GetParam()) == "sqlite"; }

    std::string dir;
    std::string database;
    // Atomic because the test thread changes it while the server's threads may be reading it. The
    // unit is seconds.
    std::atomic<std::int64_t> clock{1'700'000'000};
    // Members are destroyed in reverse order of declaration, so the front goes first, then the
    // exchange, then the store. Reordering these three would leave one of them holding a reference
    // to a destroyed object.
    std::unique_ptr<server::Store> store;
    std::unique_ptr<server::Exchange> exchange;
    std::unique_ptr<server::HttpFront> front;
};

TEST_P(ExchangeTest, CreatedIdsAreDistinctRandomAndNotStoredInTheClear) {
    std::set<std::string> ids;
    int ones = 0;
    constexpr int kAccounts = 200;
    for (int i = 0; i < kAccounts; ++i) {
        const std::string id = create();
        ASSERT_EQ(id.size(), 32u) << id;
        ASSERT_EQ(id.find_first_not_of("0123456789abcdef"), std::string::npos) << id;
        ids.insert(id);
        for (const char c : id) {
            // The assertion above leaves only 0-9 and a-f, so two cases are enough. For example
            // 'c' gives 12, binary 1100, which adds two to the count.
            const int nibble = c <= '9' ? c - '0' : c - 'a' + 10;
            ones += __builtin_popcount(static_cast<unsigned>(nibble));
        }
    }
    // The set drops duplicates, so it reaches the full 200 only if no two ids are equal.
    EXPECT_EQ(ids.size(), static_cast<size_t>(kAccounts));
    EXPECT_EQ(store->countAccounts(), kAccounts);
    // 25600 random bits: half of them set, give or take far more than five standard deviations (80).
    EXPECT_NEAR(ones, kAccounts * 64, 800);
    // Every id logs in, and none of them is written in the database file, whose rows hold only digests.
    front.reset();
    // The order matters: the exchange refers to the store and the front to the exchange, so each
    // goes before what it uses. They are built again the other way round.
    exchange.reset();
    store.reset();
    store = server::openStore(database);
    exchange = std::make_unique<server::Exchange>(*store, [this] { return clock.load(); });
    front = std::make_unique<server::HttpFront>(*exchange);
    front->start("127.0.0.1", 0, 0);
    // SQLite may hold rows in the main file or still in its write-ahead log, so both are searched.
    // For PostgreSQL the escape encoding leaves printable characters as they are, so an id stored
    // as plain text in the digest column would be seen.
    const std::string file =
        sqlite() ? serverkit::readAll(dir + "/server.db") + serverkit::readAll(dir + "/server.db-wal")
                 : serverkit::sql(database, "SELECT encode(digest, 'escape'), platform FROM accounts");
    for (const std::string& id : ids) {
        EXPECT_EQ(file.find(id), std::string::npos);
    }
    // The first id in set order still works on the reopened database. It reports 0 because the
    // clock has not moved since the account was made.
    EXPECT_EQ(logIn(*ids.begin()), 0);
}

TEST_P(ExchangeTest, LogInReportsTheTimeAwayCappedToADayAndMarksTheAccountSeen) {
    const std::string id = create();
    clock += 1800;
    EXPECT_EQ(logIn(id), 1800);
    // Seen by that log-in: a second one right after reports nothing more.
    EXPECT_EQ(logIn(id), 0);
    clock += 500;
    // A heartbeat marks the account seen as a log-in does. The log-in 100 seconds later therefore
    // reports 100, not the 600 since the previous log-in.
    EXPECT_EQ(heartbeat(id).status, 200);
    clock += 100;
    EXPECT_EQ(logIn(id), 100);
    // Three days are 259200 seconds, and the reply is held to 86400.
    clock += 3 * 86400;
    EXPECT_EQ(logIn(id), 86400);
    // A clock set back never reports negative time.
    clock -= 7200;
    EXPECT_EQ(logIn(id), 0);
}

TEST_P(ExchangeTest, ClientsAtOnceEachGetTheirOwnAccountAndItsOwnTimes) {
    // Writes from many connections at once share commits: each must still land in its own row.
    constexpr int kClients = 16;
    constexpr int kEach = 10;
    // Sized before the threads start and never resized while they run. Each thread appends only to
    // its own inner list, so no lock is needed.
    std::vector<std::vector<std::string>> ids(kClients);
    std::vector<std::thread> clients;
    for (int c = 0; c < kClients; ++c) {
        clients.emplace_back([&, c] {
            for (int i = 0; i < kEach; ++i) {
                ids[static_cast<size_t>(c)].push_back(create());
                heartbeat(ids[static_cast<size_t>(c)].back());
            }
        });
    }
    for (std::thread& client : clients) {
        client.join();
    }
    std::set<std::string> distinct;
    for (const auto& mine : ids) {
        distinct.insert(mine.begin(), mine.end());
    }
    EXPECT_EQ(distinct.size(), static_cast<size_t>(kClients * kEach));
    EXPECT_EQ(store->countAccounts(), kClients * kEach);
    clock += 60;
    for (const std::string& id : distinct) {
        // Each log-in must update its own row only: if it marked another account seen, that one
        // would report 0 instead of 60 when its turn came.
        EXPECT_EQ(logIn(id), 60);
    }
}

TEST_P(ExchangeTest, HeartbeatAnswersAReplyTheGameIgnoresAndUnknownAccountsAreRefused) {
    const std::string id = create();
    // An empty id is accepted here and gets the same empty 103 reply, whereas a log-in with an
    // empty id is refused with 400.
    for (const std::string& who : {id, std::string()}) {
        const auto reply = replyOf(heartbeat(who));
        ASSERT_TRUE(reply);
        EXPECT_EQ(reply->cmd, 103);
        EXPECT_TRUE(reply->payload.empty());
    }
    // An id the server never made: no reply package, and no account appears.
    const std::string stranger(32, 'a');
    // The stranger's id has the length and alphabet of a real one, so only the lookup can turn it
    // down. The lambda is called on the spot to build the log-in's payload.
    for (const serverkit::Response& response : {heartbeat(stranger), user(request(2, [&] {
                                                    OutputStream out;
                                                    out.writeUTF(stranger);
                                                    return out;
                                                }()))}) {
        EXPECT_EQ(response.status, 404);
        EXPECT_FALSE(replyOf(response));
    }
    EXPECT_EQ(store->countAccounts(), 1);
}

TEST_P(ExchangeTest, AdRefreshAnswersTheRowOfThePlatformAndGameElseTheDefaultRow) {
    const auto ask = [&](const std::string& platform, const std::string& game) {
        OutputStream out;
        out.writeUTF(platform);
        out.writeUTF(game);
        return replyOf(post(front->adPort(), "/ad", request(1, out)));
    };
    server::AdSettings mine;
    mine.bannerUnit = "banner-7";
    mine.banner = {1, 2, 3, 4, 5, 255};
    mine.insertUnit = "insert-9";
    mine.insert = {6, 7, 8, 0};
    store->setAdSettings("google_play", "quarvel", mine);
    struct Case {
        const char* platform;
        const char* game;
        server::AdSettings expected;
    };
    // The second and third cases each match only one half of the key. Both must get the default
    // row, so platform and game have to match together.
    for (const Case& c : {Case{"google_play", "quarvel", mine},
                          Case{"google_play", "other", server::Store::defaultAdSettings()},
                          Case{"other_store", "quarvel", server::Store::defaultAdSettings()}}) {
        SCOPED_TRACE(std::string(c.platform) + " " + c.game);
        const auto reply = ask(c.platform, c.game);
        ASSERT_TRUE(reply);
        EXPECT_EQ(reply->cmd, 101);
        // Exactly the layout the game reads: string, six bytes, string, four bytes.
        OutputStream expected;
        expected.writeUTF(c.expected.bannerUnit);
        for (const int n : c.expected.banner) {
            expected.writeChar(n);
        }
        expected.writeUTF(c.expected.insertUnit);
        for (const int n : c.expected.insert) {
            expected.writeChar(n);
        }
        // Comparing the whole payload catches a wrong order, a wrong field width and extra bytes
        // at the end, which reading field by field could miss.
        EXPECT_EQ(reply->payload, serverkit::bytesOf(expected));
    }
    // A new database's default row is the game's own built-in settings: its unit ids, every ad off.
    EXPECT_EQ(store->adSettings("any", "game").bannerUnit, "quarvel-banner-default");
    EXPECT_EQ(store->adSettings("any", "game").banner, (std::array<int, 6>{}));
}

TEST_P(ExchangeTest, NotesArriveAboveTheAskedIdOldestFirstAtMostTwentyAReply) {
    EXPECT_TRUE(notesAfter(10).empty());
    for (int i = 0; i < 45; ++i) {
        // The game's ten built-in notes are 1 to 10: the server's follow them.
        EXPECT_EQ(store->addNote("note " + std::to_string(i), 0), 11 + i);
    }
    struct Case {
        int after;
        int first;
        int count;
    };
    // The 45 notes have ids 11 to 55. Asking after 50 leaves 51 to 55, five notes, and after 55
    // none. Asking after 33 gives 34 to 53, so a page starts at the asked id and not at a fixed
    // boundary. The largest int must not wrap round to the first notes.
    for (const Case c : {Case{10, 11, 20},
                         {30, 31, 20},
                         {50, 51, 5},
                         {55, 0, 0},
                         {0, 11, 20},
                         {-7, 11, 20},
                         {2147483647, 0, 0},
                         {33, 34, 20}}) {
        SCOPED_TRACE(c.after);
        const std::vector<server::Note> notes = notesAfter(c.after);
        // Stops the test on a wrong size, since the loop below indexes up to the expected count.
        ASSERT_EQ(notes.size(), static_cast<size_t>(c.count));
        for (int i = 0; i < c.count; ++i) {
            EXPECT_EQ(notes[static_cast<size_t>(i)].id, c.first + i);
            EXPECT_EQ(notes[static_cast<size_t>(i)].text, "note " + std::to_string(c.first + i - 11));
        }
    }
}

TEST_P(ExchangeTest, RateAndShareAnswerTheEmptyPackage) {
    for (const char* path : {"/rate", "/share"}) {
        const serverkit::Response response = post(front->adPort(), path, request(1, [] {
                                                      OutputStream out;
                                                      out.writeUTF("anything");
                                                      return out;
                                                  }()));
        EXPECT_EQ(response.status, 200);
        // The body is compared as text, without replyOf, so the exact form the game receives is
        // checked.
        EXPECT_EQ(response.body, "data=AAAAAA==") << path;
    }
}

TEST_P(ExchangeTest, BadRequestsGetA4xxWithoutAPackageAndWriteNothing) {
    store->addNote("kept", 0);
    // One byte over the limit, so the case tests the boundary itself.
    const std::string big(server::Exchange::kMaxBody + 1, 'A');
    // Puts raw bytes after the command instead of using writeUTF, so a case can carry a length
    // prefix that does not fit its text.
    const auto creation = [](const std::string& payload) {
        OutputStream out;
        out.writeBuf(payload.data(), static_cast<int>(payload.size()));
        return request(1, out);
    };
    const int adPort = front->adPort();
    const int userPort = front->userPort();
    struct Case {
        const char* what;
        int port;
        const char* path;
        std::string body;
        long status;
        const char* method = "POST";
    };
    // Byte strings holding zeros are given with an explicit length, because a plain literal would
    // end at the first zero. A package starts with a four-byte command and a string with a
    // two-byte length: "\0\x20google" announces 32 bytes but brings 6. The two note requests have
    // 2 and 5 bytes where the id takes exactly 4.
    const Case cases[] = {
        {"body over 64 KiB", userPort, "/user", big, 413},
        {"not base64", userPort, "/user", "!!!!", 400},
        {"base64 cut short", userPort, "/user", "AAAAAQ", 400},
        {"padding inside", userPort, "/user", "AA==AAAB", 400},
        {"padding too long", userPort, "/user", "A===", 400},
        {"empty body", userPort, "/user", "", 400},
        {"form field around it", userPort, "/user", "data=" + creation(utf("google_play")), 400},
        {"fewer than 4 bytes", userPort, "/user", serverkit::base64(std::string("\0\0\1", 3)), 400},
        {"string longer than the payload", userPort, "/user", creation(std::string("\0\x20google", 8)), 400},
        {"string length negative", userPort, "/user", creation(std::string("\xFF\xFF", 2)), 400},
        {"string with no length", userPort, "/user", creation(std::string("\0", 1)), 400},
        {"bytes after the fields", userPort, "/user", creation(utf("google_play") + "x"), 400},
        {"platform empty", userPort, "/user", creation(utf("")), 400},
        {"platform too long", userPort, "/user", creation(utf(std::string(65, 'p'))), 400},
        {"platform not printable", userPort, "/user", creation(utf("google\nplay")), 400},
        {"log-in without an id", userPort, "/user",
         request(2,
                 [] {
                     OutputStream out;
                     out.writeUTF("");
                     return out;
                 }()),
         400},
        {"unknown user command", userPort, "/user", request(4), 400},
        {"unknown command 0", userPort, "/user", request(0), 400},
        {"note request cut short", userPort, "/note", serverkit::base64(std::string("\0\0\0\1\0\0", 6)), 400},
        {"note request too long", userPort, "/note", serverkit::base64(std::string("\0\0\0\1\0\0\0\0\0", 9)),
         400},
        {"unknown note command", userPort, "/note", request(2), 400},
        {"ad refresh without a game", adPort, "/ad", creation(utf("google_play")), 400},
        {"unknown ad command", adPort, "/ad", request(2), 400},
        {"unknown path", userPort, "/users", request(1), 404},
        {"ad path on the user port", userPort, "/ad", request(1), 404},
        {"user path on the ad port", adPort, "/user", creation(utf("google_play")), 404},
        {"root", adPort, "/", request(1), 404},
        {"not a POST", userPort, "/user", "", 405, "GET"},
        {"not a POST either", adPort, "/rate", "", 405, "PUT"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const serverkit::Response response = post(c.port, c.path, c.body, c.method);
        EXPECT_EQ(response.status, c.status);
        EXPECT_EQ(response.body.find("data="), std::string::npos);
    }
    EXPECT_EQ(store->countAccounts(), 0);
    // The note added at the start is still the only one, so no refused request added or removed
    // any.
    ASSERT_EQ(store->notesAfter(0, 100).size(), 1u);
    EXPECT_EQ(store->adSettings("google_play", "quarvel"), server::Store::defaultAdSettings());
    // Still serving after all of it.
    EXPECT_EQ(create().size(), 32u);
}

TEST_P(ExchangeTest, CommitsReachTheDatabaseFileWhileTheServerRuns) {
    if (!sqlite()) {
        GTEST_SKIP() << "the write-ahead log and its checkpoints are SQLite's";
    }
    // Writes land in the write-ahead log first; the server's own checkpoints must copy them into the
    // database file, or the log grows for as long as the server runs.
    const std::string text = "a note to find in the database file";
    store->addNote(text, 0);
    bool found = false;
    for (int i = 0; i < 200 && !found; ++i) {
        // Reads the main file alone, not the write-ahead log, so a match proves a checkpoint took
        // place. The store stays open meanwhile, since closing SQLite's last connection would
        // normally checkpoint by itself. The wait is at most about 10 seconds.
        found = serverkit::readAll(dir + "/server.db").find(text) != std::string::npos;
        if (!found) {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
    }
    EXPECT_TRUE(found);
}

TEST_P(ExchangeTest, TheGamesLineBrokenBase64IsTaken) {
    // A platform name long enough that the game's encoder breaks the text after 76 characters.
    const std::string platform(60, 'p');
    OutputStream out;
    out.writeUTF(platform);
    const std::string body = request(1, out);
    // Checks the test's own premise: 4 command bytes, 2 length bytes and 60 letters make 66 bytes,
    // or 88 base64 characters, which is past 76. With a shorter name there would be no line break
    // to test.
    ASSERT_NE(body.find("\r\n"), std::string::npos);
    const auto reply = replyOf(user(body));
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->cmd, 101);
}

// Each test runs once per entry of kBackends. The function below makes the backend's name the end
// of the test's name in place of a bare index.
INSTANTIATE_TEST_SUITE_P(Backends, ExchangeTest, ::testing::ValuesIn(serverkit::kBackends),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                             return std::string(info.param);
                         });

}  // namespace
