// The daily board's command: the bytes it queues for each request exactly as the contract with the server
// lays them out, when it sends the kept game (once a run, only with an account and a name), what it takes
// from a standings reply (bounded, names it cannot show replaced), what a refusal does to the kept game,
// and the whole road through the real worker to a server that is down first and then answers.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "data/ZBase64.h"
#include "net/CommandKit.h"
#include "net/NetKit.h"

using netkit::Answer;
using netkit::LoopbackServer;
using recordkit::Bytes;

namespace {

// Big-endian, written out by hand rather than with the game's own stream, so that a fault in the stream
// cannot hide here.
Bytes be32(const int v) {
    const auto u = static_cast<unsigned int>(v);
    return {static_cast<unsigned char>(u >> 24), static_cast<unsigned char>(u >> 16),
            static_cast<unsigned char>(u >> 8), static_cast<unsigned char>(u)};
}
Bytes be16(const int v) {
    return {static_cast<unsigned char>(v >> 8), static_cast<unsigned char>(v)};
}
Bytes utf(const std::string& s) {
    Bytes b = be16(static_cast<int>(s.size()));
    for (const char c : s) {
        b.push_back(static_cast<unsigned char>(c));
    }
    return b;
}
Bytes cat(std::initializer_list<Bytes> parts) {
    Bytes all;
    for (const Bytes& p : parts) {
        for (const unsigned char byte : p) {
            all.push_back(byte);
        }
    }
    return all;
}

// A standings reply's payload.
struct ReplyRow {
    int rank;
    std::string name;
    int score;
    bool player;
};
Bytes standings(const int day, const int score, const int rank, const int entries, const int k,
                const std::vector<ReplyRow>& rows) {
    Bytes b = cat({be32(day), be32(score), be32(rank), be32(entries), {static_cast<unsigned char>(k)}});
    for (const ReplyRow& r : rows) {
        b = cat(
            {b, be32(r.rank), utf(r.name), be32(r.score), {static_cast<unsigned char>(r.player ? 1 : 0)}});
    }
    return b;
}

constexpr int kDay = 20514;  // 2026-03-02

class DailyCommand : public commandkit::Commands {
protected:
    // A player with an account and a name, and the day's first game kept.
    void keptGame(const std::vector<DailyTap>& taps, const int score) {
        UserDB::saveAccountID(recordkit::kAccount);
        UserDB::saveUserName("Ada Lovelace");
        ASSERT_TRUE(DailyDB::keep(kDay, score, taps));
        store.forget();
    }
    CmdDaily& daily() { return *CmdDaily::getInstance(); }
};

TEST_F(DailyCommand, EachRequestIsTheContractsBytesOnTheUserPortsDailyPath) {
    struct Case {
        const char* what;
        std::vector<DailyTap> taps;
        int score;
    };
    std::vector<DailyTap> longest;
    for (int i = 0; i < DailyDB::MAX_TAPS; ++i) {
        longest.push_back(DailyTap{static_cast<int8_t>(i % 10), static_cast<int8_t>(i % 9)});
    }
    const std::vector<Case> submissions = {
        {"no taps", {}, 0},
        {"three taps, corners", {{0, 0}, {9, 8}, {0, 8}}, 1234},
        {"the longest list", longest, 42500},
    };
    for (const Case& c : submissions) {
        SCOPED_TRACE(c.what);
        commandkit::takeSent();
        freshRecords();
        keptGame(c.taps, c.score);
        ASSERT_TRUE(daily().sendPending());
        Bytes cells;
        for (const DailyTap t : c.taps) {
            cells.push_back(static_cast<unsigned char>(t.row));
            cells.push_back(static_cast<unsigned char>(t.col));
        }
        const Bytes expected = cat({utf(recordkit::kAccount), be32(kDay), utf("Ada Lovelace"), be32(c.score),
                                    be16(static_cast<int>(c.taps.size())), cells});
        std::lock_guard<std::mutex> lock(HttpManager::lock_send);
        ASSERT_EQ(HttpManager::sendList.size(), 1u);
        const PKG* const pkg = HttpManager::sendList.front();
        EXPECT_EQ(pkg->url, "http://127.0.0.1:2007/daily");
        EXPECT_EQ(pkg->cmd, CmdDaily::SUBMIT);
        EXPECT_EQ(Bytes(pkg->data, pkg->data + pkg->len), expected);
        // The body on the wire: base64 of the command number and the payload.
        EXPECT_EQ(HttpManager::PKGTOBASE64(pkg), netkit::base64(cat({be32(1), expected})));
    }
    commandkit::takeSent();

    daily().sendStandings(kDay);
    UserDB::accountID.clear();
    daily().sendStandings(kDay - 1);
    UserDB::accountID = recordkit::kAccount;
    daily().sendRename("Ada B");
    const std::vector<commandkit::Sent> sent = commandkit::takeSent();
    ASSERT_EQ(sent.size(), 3u);
    EXPECT_EQ(sent[0].path, "/daily");
    EXPECT_EQ(sent[0].cmd, CmdDaily::STANDINGS);
    EXPECT_EQ(sent[0].payload, cat({utf(recordkit::kAccount), be32(kDay)}));
    EXPECT_EQ(sent[1].cmd, CmdDaily::STANDINGS);
    EXPECT_EQ(sent[1].payload, cat({utf(""), be32(kDay - 1)})) << "without an account, the table alone";
    EXPECT_EQ(sent[2].cmd, CmdDaily::RENAME);
    EXPECT_EQ(sent[2].payload, cat({utf(recordkit::kAccount), utf("Ada B")}));
}

TEST_F(DailyCommand, TheKeptGameGoesOnlyWithAnAccountAndANameAndOnceARun) {
    // No game kept: nothing to send.
    UserDB::saveAccountID(recordkit::kAccount);
    UserDB::saveUserName("Ada");
    EXPECT_FALSE(daily().sendPending());
    ASSERT_TRUE(DailyDB::keep(kDay, 500, {{0, 0}}));
    // No name yet, then no account: the game waits.
    UserDB::userName.clear();
    EXPECT_FALSE(daily().sendPending());
    UserDB::userName = "Ada";
    UserDB::accountID.clear();
    EXPECT_FALSE(daily().sendPending());
    UserDB::accountID = recordkit::kAccount;
    EXPECT_TRUE(daily().sendPending());
    // The transport tries a queued request until it is delivered: no second copy this run.
    EXPECT_FALSE(daily().sendPending());
    EXPECT_EQ(commandkit::takeSent().size(), 1u);
    // The next run (the queue lost with the process) sends it again.
    daily().reset();
    EXPECT_TRUE(daily().sendPending());
    // A rename without an account, or of a name the server refuses, is not sent.
    commandkit::takeSent();
    daily().sendRename("no");
    UserDB::accountID.clear();
    daily().sendRename("Ada B");
    EXPECT_TRUE(commandkit::takeSent().empty());
}

TEST_F(DailyCommand, AStandingsReplyIsTakenBoundedAndTellsThatTheServerHasTheGame) {
    keptGame({{0, 0}}, 900);
    ASSERT_TRUE(daily().sendPending());
    commandkit::takeSent();
    EXPECT_TRUE(daily().isAsking());
    const std::vector<ReplyRow> rows = {
        {1, "Grace", 4200, false}, {2, "Ada Lovelace", 900, true}, {3, "<img src=x>", 800, false}};
    reply(&daily(), CmdDaily::STANDINGS_REPLY, standings(kDay, 900, 2, 17, 3, rows));
    EXPECT_FALSE(daily().isAsking());
    const CmdDaily::Standings* const got = daily().getStandings(kDay);
    ASSERT_NE(got, nullptr);
    EXPECT_EQ(daily().getStandings(kDay - 1), nullptr);
    EXPECT_EQ(got->score, 900);
    EXPECT_EQ(got->rank, 2);
    EXPECT_EQ(got->entries, 17);
    ASSERT_EQ(got->rows.size(), 3u);
    EXPECT_EQ(got->rows[0].name, "Grace");
    EXPECT_TRUE(got->rows[1].isPlayer);
    EXPECT_EQ(got->rows[2].name, "?") << "a name the game could not show safely is not shown";
    EXPECT_EQ(DailyDB::getState(), DailyDB::SENT);
    EXPECT_EQ(store.written, std::vector<std::string>{"daily_db"});

    struct Case {
        const char* what;
        Bytes payload;
        size_t rows;  // kept, -1 for the reply ignored whole
        bool taken;
    };
    std::vector<ReplyRow> eleven;
    for (int i = 1; i <= 11; ++i) {
        eleven.push_back({i, "P" + std::to_string(100 + i), 1000 - i, false});
    }
    const Bytes whole = standings(kDay, 900, 2, 17, 2, {rows[0], rows[1]});
    const std::vector<Case> hostile = {
        {"eleven rows sent, ten kept", standings(kDay, 900, 2, 17, 11, eleven), 10, true},
        {"a count of 200 with two rows", standings(kDay, 900, 2, 17, 200, {rows[0], rows[1]}), 2, true},
        {"the last row cut short", Bytes(whole.begin(), whole.end() - 3), 1, true},
        {"a name longer than the reply", cat({standings(kDay, 900, 2, 17, 1, {}), be32(1), be16(60000)}), 0,
         true},
        {"the header cut short", Bytes(whole.begin(), whole.begin() + 15), 0, false},
        {"nothing at all", {}, 0, false},
    };
    for (const Case& c : hostile) {
        SCOPED_TRACE(c.what);
        daily().reset();
        reply(&daily(), CmdDaily::STANDINGS_REPLY, c.payload);
        const CmdDaily::Standings* const s = daily().getStandings(kDay);
        ASSERT_EQ(s != nullptr, c.taken);
        if (s != nullptr) {
            EXPECT_EQ(s->rows.size(), c.rows);
        }
    }
}

TEST_F(DailyCommand, OnlyARefusalNoRetryCanChangeStopsTheGameBeingSent) {
    struct Case {
        int status;
        DailyDB::State after;
    };
    for (const Case c :
         {Case{400, DailyDB::REFUSED}, Case{409, DailyDB::REFUSED}, Case{404, DailyDB::WAITING},
          Case{500, DailyDB::WAITING}, Case{503, DailyDB::WAITING}}) {
        SCOPED_TRACE(c.status);
        freshRecords();
        keptGame({{1, 1}}, 300);
        ASSERT_TRUE(daily().sendPending());
        commandkit::takeSent();
        manager->refused(daily().getURL(), CmdDaily::SUBMIT, c.status);
        EXPECT_EQ(DailyDB::getState(), c.after);
        EXPECT_FALSE(daily().isAsking());
        // What the next start does: a game still waiting goes again, a refused one never.
        DailyDB::reset();
        DailyDB::loadRMS();
        daily().reset();
        EXPECT_EQ(daily().sendPending(), c.after == DailyDB::WAITING);
        commandkit::takeSent();
    }
}

class DailyRoad : public DailyCommand {
protected:
    void TearDown() override {
        HttpManager::shutdown();
        HttpManager::setTimeouts(HttpManager::CONNECT_TIMEOUT_MS, HttpManager::TRANSFER_TIMEOUT_MS);
        HttpManager::addCmdListener(nullptr);
        commandkit::wire("127.0.0.1", 2005, 2007);
        DailyCommand::TearDown();
    }
};

TEST_F(DailyRoad, AGameKeptWhileTheServerIsDownArrivesWhenItIsUpAndTheStandingsComeBack) {
    LoopbackServer server;
    commandkit::wire("127.0.0.1", server.port(), server.port());
    HttpManager::addCmdListener(manager);
    keptGame({{0, 0}, {2, 3}}, 1500);
    const std::string reply =
        "data=" + netkit::base64(cat({be32(CmdDaily::STANDINGS_REPLY),
                                      standings(kDay, 1500, 1, 1, 1, {{1, "Ada Lovelace", 1500, true}})}));
    server.setHandler([&](const netkit::Request&) { return Answer::respond(reply); });
    HttpManager::setTimeouts(2000, 5000);
    HttpManager::init();
    ASSERT_TRUE(daily().sendPending());
    // The server is down: the request waits in the queue, the game keeps its kept game.
    ASSERT_TRUE(netkit::eventually([] { return HttpManager::transfers() >= 1; }));
    EXPECT_EQ(netkit::sendQueued(), 1u);
    EXPECT_EQ(DailyDB::getState(), DailyDB::WAITING);
    server.start();
    ASSERT_TRUE(server.waitForRequests(1));
    ASSERT_TRUE(netkit::eventually([] { return netkit::recvQueued() == 1; }));
    HttpManager::httpRecvRun();
    const std::vector<netkit::Request> requests = server.requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].path, "/daily");
    EXPECT_EQ(requests[0].body, netkit::base64(cat({be32(1),
                                                    utf(recordkit::kAccount),
                                                    be32(kDay),
                                                    utf("Ada Lovelace"),
                                                    be32(1500),
                                                    be16(2),
                                                    {0, 0, 2, 3}})));
    EXPECT_EQ(DailyDB::getState(), DailyDB::SENT);
    ASSERT_NE(daily().getStandings(kDay), nullptr);
    EXPECT_EQ(daily().getStandings(kDay)->rank, 1);
}

}  // namespace
