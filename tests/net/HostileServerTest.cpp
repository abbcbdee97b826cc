// A server of our own that answers the game's real requests with every kind of bad reply, through the
// real worker and frame hand-over: nothing crashes, no frame waits, nothing wrong reaches a record.
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "engine/FileSettingsStore.h"
#include "net/CommandKit.h"
#include "net/NetKit.h"

using netkit::Answer;
using netkit::LoopbackServer;
using recordkit::Writer;

namespace {

// Sends the game's requests through the real HttpManager to a loopback server and checks the
// records afterwards. A test sets the server's answers, starts it, points the commands at its port
// with wire() and only then calls init(). The worker thread makes the transfers and queues the
// replies; frames() hands them to the manager on the test's own thread, so that is where records
// change. Waits on the queues come before frames(), which would miss a reply not yet queued.
class HostileServer : public commandkit::Commands {
protected:
    void SetUp() override {
        Commands::SetUp();
        HttpManager::addCmdListener(manager);
    }
    void TearDown() override {
        // The worker has to end before the listener and the base fixture's state go away.
        HttpManager::shutdown();
        HttpManager::addCmdListener(nullptr);
        Commands::TearDown();
    }

    // The frame's side while a reply may come: hand-over and heartbeat, as the host runs them.
    static void frames(const int count) {
        for (int i = 0; i < count; ++i) {
            // One call hands over one reply at most, so count must be no smaller than the number
            // of replies queued.
            HttpManager::httpRecvRun();
            CmdUser::getInstance()->sendTheartbeat();
        }
    }
};

std::string body(const int cmd, const recordkit::Bytes& payload) {
    Writer writer;
    writer.i(cmd);
    recordkit::Bytes bytes = writer.bytes();
    bytes.insert(bytes.end(), payload.begin(), payload.end());
    return "data=" + netkit::base64(bytes);
}

// The int a note request asks after.
int askedAfter(const netkit::Request& request) {
    int count = 0;
    const std::string bytes =
        ZBase64::Decode(request.body.data(), static_cast<int>(request.body.size()), count);
    InputStream in;
    in.open(bytes.data(), static_cast<int>(bytes.size()));
    in.readInt();
    return in.readInt();
}

TEST_F(HostileServer, BadRepliesToEveryRequestLeaveTheRecordsAlone) {
    recordkit::Bytes pastTheEnd = Writer().i(1).i(11).bytes();
    pastTheEnd.insert(pastTheEnd.end(), {0x7F, 0xFF, 'a'});
    struct Case {
        const char* name;
        Answer answer;
    };
    const std::vector<Case> cases = {
        {"no prefix", Answer::respond(netkit::base64({0, 0, 0, 101, 0, 0, 0, 1}))},
        {"bad base64", Answer::respond("data=AAAAZQ%%AAAB")},
        {"two bytes", Answer::respond("data=" + netkit::base64({0, 101}))},
        {"note count of two billion", Answer::respond(body(101, Writer().i(2000000000).bytes()))},
        {"negative note count", Answer::respond(body(101, Writer().i(-2000000000).i(11).s("x").bytes()))},
        {"strings past the end", Answer::respond(body(101, pastTheEnd))},
        {"a wrong command number", Answer::respond(body(7, Writer().i(1).i(11).s("x").bytes()))},
        {"a 10 MB body", Answer::respond("data=" + std::string(10 * 1024 * 1024, 'A'))},
        {"an answer that never comes", Answer::hold()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        freshRecords();
        LoopbackServer server;
        server.setHandler([&](const netkit::Request&) { return c.answer; });
        server.start();
        commandkit::wire("127.0.0.1", server.port(), server.port());
        HttpManager::init();
        // Each of the game's requests gets the same bad answer.
        CmdAd::getInstance()->sendRefreshAd();
        CmdNote::getInstance()->sendNote();
        CmdUser::getInstance()->sendLogin();
        // With an id in hand the next sendLogin() sends LOGIN instead of CREATE. It is cleared
        // again afterwards, so an id found at the end could only come from a reply.
        UserDB::accountID = "acc";
        CmdUser::getInstance()->sendLogin();
        UserDB::accountID.clear();
        // The worker makes one transfer at a time, so a held answer keeps the other three requests
        // in the queue; otherwise all four arrive.
        const size_t expected = c.answer.kind == Answer::Kind::Hold ? 1 : 4;
        ASSERT_TRUE(server.waitForRequests(expected));
        if (c.answer.kind != Answer::Kind::Hold) {
            // The server counts a request before it answers it, so arrival is not enough: an empty
            // send queue shows that the transfers are over.
            ASSERT_TRUE(netkit::eventually([] { return netkit::sendQueued() == 0; }));
        }
        frames(10);
        HttpManager::shutdown();
        server.stop();

        // The refresh counter is the only write: it is the game's own, made as the request left.
        EXPECT_EQ(store.written, (std::vector<std::string>{"ad_db"}));
        EXPECT_EQ(NoteDB::getMaxID(), 10);
        EXPECT_EQ(UserDB::getAccountID(), "");
        EXPECT_EQ(AdDB::bannerMapMax, 0);
        // A bad reply is not a failed transfer: none of the requests is sent a second time.
        EXPECT_EQ(HttpManager::transfers(), static_cast<int>(expected));
    }
}

// A server (or anyone on the plain-http road) answers every note request of 100 launches with 20 notes the
// size of the largest string, under ids the server never hands out and the game once kept for good; or,
// within the rules, with 20 fresh ids and the longest texts the game takes. Each launch shows a note of the
// day (a save) and takes the reply (a save when it adds anything), on the real store on disk: the store
// stays within the bound its notes allow, and what memory holds is on disk after every launch.
TEST_F(HostileServer, AHundredLaunchesOfHostileNoteRepliesKeepTheStoreBoundedAndEverySaveLands) {
    using Notes = std::vector<std::pair<int, std::string>>;
    struct Case {
        const char* name;
        std::function<Notes(int launch)> notes;
        // The id the note request of a launch asks after.
        std::function<int(int launch)> asked;
    };
    std::string longest;
    for (int c = 0; c < NoteDB::MAX_TEXT_CHARS; ++c) {
        longest += "\xF0\x9F\x98\x80";
    }
    const std::vector<Case> cases = {
        {"ids from 99999 up, 32767 bytes each",
         [](const int launch) {
             Notes notes;
             for (int k = 0; k < 20; ++k) {
                 notes.emplace_back(99999 + 20 * launch + k, std::string(32767, 'x'));
             }
             return notes;
         },
         [](int) { return NoteDB::LAST_BUILT_IN_ID; }},
        {"the server's ids, the longest texts taken",
         [&](const int launch) {
             Notes notes;
             for (int k = 0; k < 20; ++k) {
                 notes.emplace_back(11 + 20 * launch + k, longest);
             }
             return notes;
         },
         [](const int launch) { return NoteDB::LAST_BUILT_IN_ID + 20 * launch; }},
    };
    // The record at its fullest: the notes a store keeps, each with its id, its length and the most bytes
    // a text may have; then the file that holds it as base64 with its line breaks, and the file's framing.
    const size_t record = 12 + (NoteDB::MAX_NOTES - 1) * (6 + NoteDB::MAX_TEXT_BYTES);
    const size_t fileBound = (record + 2) / 3 * 4 * 78 / 76 + 1024;
    const std::string dir = std::string(QUARVEL_BINARY_DIR) + "/net-scratch/hostile-notes";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove_all(dir);
        std::atomic<int> launch{0};
        LoopbackServer server;
        server.setHandler([&](const netkit::Request&) {
            const Notes notes = c.notes(launch);
            Writer payload;
            payload.i(static_cast<int>(notes.size()));
            for (const auto& note : notes) {
                payload.i(note.first).s(note.second);
            }
            return Answer::respond(body(CmdNote::NOTES, payload.bytes()));
        });
        server.start();
        commandkit::wire("127.0.0.1", server.port(), server.port());
        uintmax_t largest = 0;
        for (; launch < 100; ++launch) {
            SCOPED_TRACE("launch " + std::to_string(launch + 1));
            engine::FileSettingsStore disk(dir);
            engine::SettingsStore::install(&disk);
            NoteDB::reset();
            NoteDB::loadRMS();
            NoteDB::checkText();
            HttpManager::init();
            CmdNote::getInstance()->sendNote();
            ASSERT_TRUE(netkit::eventually([] { return netkit::recvQueued() == 1; }));
            HttpManager::httpRecvRun();
            HttpManager::shutdown();
            engine::SettingsStore::install(&store);

            ASSERT_EQ(askedAfter(server.requests().back()), c.asked(launch));
            EXPECT_LT(NoteDB::rmsList.size(), NoteDB::MAX_NOTES);
            const uintmax_t size = std::filesystem::file_size(disk.path());
            largest = std::max(largest, size);
            ASSERT_LE(size, fileBound);
            // Every save of the launch reached the file: a store opened afresh holds what this one holds.
            ASSERT_EQ(engine::FileSettingsStore(dir).getString("note_db", "-"),
                      disk.getString("note_db", ""));
        }
        std::printf("[ store    ] %s: at most %ju bytes on disk over 100 launches (bound %zu)\n", c.name,
                    largest, fileBound);
        server.stop();
    }
    commandkit::wire("127.0.0.1", 2005, 2007);
}

// An answer to a log-in with an HTTP error and no package: only the 404 of a server that no longer knows the
// account makes the game forget the id, so that the next menu start asks for a new account. Other errors,
// a 404 that carries a package, and a 404 to another request leave the account as it is.
TEST_F(HostileServer, OnlyA404ToTheLogInForgetsTheAccountAndTheNextMenuAsksForANewOne) {
    struct Case {
        const char* name;
        Answer answer;
        int request;
        bool forgotten;
    };
    const std::vector<Case> cases = {
        {"404 to the log-in", Answer::withStatus(404, "no such account"), CmdUser::LOGIN, true},
        {"404 with an empty body", Answer::withStatus(404, ""), CmdUser::LOGIN, true},
        {"500 to the log-in", Answer::withStatus(500, "storage failed"), CmdUser::LOGIN, false},
        {"400 to the log-in", Answer::withStatus(400, "bad log-in"), CmdUser::LOGIN, false},
        {"503 to the log-in", Answer::withStatus(503, "database unreachable"), CmdUser::LOGIN, false},
        {"404 carrying a log-in reply", Answer::withStatus(404, body(102, Writer().i(0).i(0).bytes())),
         CmdUser::LOGIN, false},
        {"200 without a package", Answer::respond("no such account"), CmdUser::LOGIN, false},
        {"404 to a heartbeat", Answer::withStatus(404, "no such account"), CmdUser::HEARTBEAT, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        freshRecords();
        UserDB::saveAccountID(recordkit::kAccount);
        store.forget();
        LoopbackServer server;
        server.setHandler([&](const netkit::Request&) { return c.answer; });
        server.start();
        commandkit::wire("127.0.0.1", server.port(), server.port());
        HttpManager::init();
        if (c.request == CmdUser::LOGIN) {
            CmdUser::getInstance()->sendLogin();
        } else {
            CmdUser::getInstance()->total = CmdUser::HEARTBEAT_SECONDS;
            CmdUser::getInstance()->sendTheartbeat();
        }
        ASSERT_TRUE(server.waitForRequests(1));
        ASSERT_TRUE(netkit::eventually([] { return netkit::sendQueued() == 0; }));
        ASSERT_TRUE(netkit::eventually([] { return HttpManager::transfers() == 1; }));
        frames(3);
        HttpManager::shutdown();
        server.stop();

        EXPECT_EQ(UserDB::getAccountID(), c.forgotten ? "" : recordkit::kAccount);
        EXPECT_EQ(std::count(store.written.begin(), store.written.end(), "user_db"), c.forgotten ? 1 : 0);
        // The next launch reads what was stored, and its menu asks for an account or logs in.
        UserDB::accountID.clear();
        UserDB::loadRMS();
        CmdUser::getInstance()->sendLogin();
        const std::vector<commandkit::Sent> sent = commandkit::takeSent();
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_EQ(sent[0].cmd, c.forgotten ? CmdUser::CREATE : CmdUser::LOGIN);
    }
    commandkit::wire("127.0.0.1", 2005, 2007);
}

TEST_F(HostileServer, AGoodServerIsHeardOnTheSameRoad) {
    LoopbackServer server;
    server.setHandler([](const netkit::Request& request) {
        if (request.path == "/note") {
            return Answer::respond(body(101, Writer().i(1).i(11).s("a new one").bytes()));
        }
        return Answer::respond(body(101, commandkit::strings({recordkit::kAccount})));
    });
    server.start();
    commandkit::wire("127.0.0.1", server.port(), server.port());
    HttpManager::init();
    CmdNote::getInstance()->sendNote();
    CmdUser::getInstance()->sendLogin();
    ASSERT_TRUE(netkit::eventually([] { return netkit::recvQueued() == 2; }));
    frames(1);
    EXPECT_EQ(NoteDB::getMaxID(), 11);
    EXPECT_EQ(UserDB::getAccountID(), "");
    frames(1);
    EXPECT_EQ(UserDB::getAccountID(), recordkit::kAccount);
}

TEST_F(HostileServer, NoLogLineCarriesTheAccountIdInTheClearOrAsBase64) {
    const std::string account = recordkit::kAccount;
    LoopbackServer server;
    server.setHandler(
        [&](const netkit::Request&) { return Answer::respond(body(101, commandkit::strings({account}))); });
    server.start();
    commandkit::wire("127.0.0.1", server.port(), server.port());
    netkit::LogLines log;
    HttpManager::init();
    CmdUser::getInstance()->sendLogin();
    ASSERT_TRUE(netkit::eventually([] { return netkit::recvQueued() == 1; }));
    frames(1);
    ASSERT_EQ(UserDB::getAccountID(), account);
    // Log-in and heartbeat carry it out.
    CmdUser::getInstance()->sendLogin();
    CmdUser::getInstance()->total = CmdUser::HEARTBEAT_SECONDS;
    frames(1);
    ASSERT_TRUE(server.waitForRequests(3));
    ASSERT_TRUE(netkit::eventually([] { return netkit::sendQueued() == 0; }));
    frames(2);
    HttpManager::shutdown();

    const std::vector<netkit::Request> requests = server.requests();
    std::vector<std::string> secrets = {account, body(101, commandkit::strings({account})).substr(5)};
    for (const netkit::Request& request : requests) {
        secrets.push_back(request.body);
    }
    EXPECT_TRUE(log.has("-send cmd 2 to " + server.url("/user")));
    for (const std::string& line : log.lines()) {
        for (const std::string& secret : secrets) {
            EXPECT_EQ(line.find(secret), std::string::npos) << line;
        }
    }
}

}  // namespace
