// A server of our own that answers the game's real requests with every kind of bad reply, through the
// real worker and frame hand-over: nothing crashes, no frame waits, nothing wrong reaches a record.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "net/CommandKit.h"
#include "net/NetKit.h"

using netkit::Answer;
using netkit::LoopbackServer;
using recordkit::Writer;

namespace {

class HostileServer : public commandkit::Commands {
protected:
    void SetUp() override {
        Commands::SetUp();
        HttpManager::addCmdListener(manager);
    }
    void TearDown() override {
        HttpManager::shutdown();
        HttpManager::addCmdListener(nullptr);
        Commands::TearDown();
    }

    // The frame's side while a reply may come: hand-over and heartbeat, as the host runs them.
    static void frames(const int count) {
        for (int i = 0; i < count; ++i) {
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
        UserDB::accountID = "acc";
        CmdUser::getInstance()->sendLogin();
        UserDB::accountID.clear();
        const size_t expected = c.answer.kind == Answer::Kind::Hold ? 1 : 4;
        ASSERT_TRUE(server.waitForRequests(expected));
        if (c.answer.kind != Answer::Kind::Hold) {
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
        EXPECT_EQ(HttpManager::transfers(), static_cast<int>(expected));
    }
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
