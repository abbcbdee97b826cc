// The transport against a real HTTP server on loopback: what goes on the wire, which replies reach the
// game and when, and how the worker behaves when the server is down, black-holed, hostile or silent.
#include <pthread.h>
#include <time.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "data/InputStream.h"
#include "data/OutputStream.h"
#include "net/CmdListener.h"
#include "net/HttpManager.h"
#include "net/NetKit.h"
#include "net/PKG.h"

using netkit::Answer;
using netkit::LoopbackServer;
using netkit::Request;

namespace {

struct Heard {
    std::string url;
    int cmd = 0;
    int size = 0;
};

class Listener : public CmdListener {
public:
    void recv(const std::string& url, const int cmd, InputStream& payload) override {
        heard.push_back({url, cmd, payload.getSize()});
    }
    std::vector<Heard> heard;
};

// Wait lengths are differences of clock readings: equal to the back-off up to rounding.
void expectWaits(const std::vector<double>& waits, const std::vector<double>& expected) {
    ASSERT_EQ(waits.size(), expected.size());
    for (size_t i = 0; i < waits.size(); ++i) {
        EXPECT_NEAR(waits[i], expected[i], 1e-6) << "wait " << i;
    }
}

double threadCpuSeconds(std::thread& thread) {
    clockid_t id = 0;
    pthread_getcpuclockid(thread.native_handle(), &id);
    timespec spent = {};
    clock_gettime(id, &spent);
    return static_cast<double>(spent.tv_sec) + static_cast<double>(spent.tv_nsec) * 1e-9;
}

class Transport : public ::testing::Test {
protected:
    void SetUp() override {
        HttpManager::shutdown();
        HttpManager::setClock(nullptr);
        HttpManager::setTimeouts(HttpManager::CONNECT_TIMEOUT_MS, HttpManager::TRANSFER_TIMEOUT_MS);
        HttpManager::addCmdListener(&listener_);
    }
    void TearDown() override {
        HttpManager::shutdown();
        HttpManager::setClock(nullptr);
        HttpManager::setTimeouts(HttpManager::CONNECT_TIMEOUT_MS, HttpManager::TRANSFER_TIMEOUT_MS);
        HttpManager::addCmdListener(nullptr);
    }

    static void sendInt(const std::string& url, const int cmd, const int value) {
        OutputStream body;
        body.writeInt(value);
        HttpManager::send(url, cmd, body);
    }

    Listener listener_;
};

TEST_F(Transport, RequestBodyIsTheBase64OfCommandAndPayloadPostedAsAForm) {
    LoopbackServer server;
    server.start();
    HttpManager::init();
    HttpManager::send(server.url("/user"), 1, OutputStream());
    sendInt(server.url("/note"), 1, 10);
    ASSERT_TRUE(server.waitForRequests(2));
    const std::vector<Request> requests = server.requests();
    EXPECT_EQ(requests[0].path, "/user");
    EXPECT_EQ(requests[0].body, netkit::base64({0, 0, 0, 1}));
    EXPECT_EQ(requests[0].body, "AAAAAQ==");
    EXPECT_NE(requests[0].headers.find("POST /user HTTP/1.1"), std::string::npos);
    EXPECT_NE(requests[0].headers.find("application/x-www-form-urlencoded"), std::string::npos);
    EXPECT_EQ(requests[1].body, netkit::base64({0, 0, 0, 1, 0, 0, 0, 10}));
}

TEST_F(Transport, OnlyAPrefixedReplyOfFourBytesOrMoreReachesTheListener) {
    struct Case {
        const char* name;
        std::string body;
        int cmd;  // 0: nothing reaches the game
        const char* logged;
    };
    const std::vector<Case> cases = {
        {"command 101, no payload", "data=" + netkit::base64({0, 0, 0, 0x65}), 101, "-recv cmd 101"},
        {"a payload", "data=" + netkit::base64({0, 0, 0, 0x66, 1, 2, 3}), 102, "-recv cmd 102"},
        {"two bytes", "data=" + netkit::base64({0, 0x65}), 0, "-recv body Nothing."},
        {"empty after the prefix", "data=", 0, "-recv body Nothing."},
        {"no prefix", netkit::base64({0, 0, 0, 0x65}), 0, "-error connectCallback data no base64"},
        {"an empty body", "", 0, "-error connectCallback data no base64"},
        {"not base64", "data=AAAA*QAB", 0, "-error connectCallback data no base64"},
        {"an HTML page", "<html>502 Bad Gateway</html>", 0, "-error connectCallback data no base64"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        netkit::LogLines log;
        LoopbackServer server;
        server.setHandler([&](const Request&) { return Answer::respond(c.body); });
        server.start();
        listener_.heard.clear();
        HttpManager::init();
        HttpManager::send(server.url("/ad"), 1, OutputStream());
        ASSERT_TRUE(netkit::eventually([] { return netkit::sendQueued() == 0; }));
        HttpManager::httpRecvRun();
        HttpManager::shutdown();
        EXPECT_TRUE(log.has(c.logged));
        if (c.cmd == 0) {
            EXPECT_TRUE(listener_.heard.empty());
            continue;
        }
        ASSERT_EQ(listener_.heard.size(), 1u);
        EXPECT_EQ(listener_.heard[0].cmd, c.cmd);
        EXPECT_EQ(listener_.heard[0].url, server.url("/ad"));
        // The request counts as delivered whatever came back: it is not sent again.
        EXPECT_EQ(server.requests().size(), 1u);
    }
}

TEST_F(Transport, TwoRepliesOfOneFrameAreHandedOverInTwoFramesInOrder) {
    LoopbackServer server;
    server.setHandler([](const Request& request) {
        return Answer::respond(request.path == "/first" ? netkit::replyBody(101) : netkit::replyBody(102));
    });
    server.start();
    HttpManager::init();
    HttpManager::send(server.url("/first"), 1, OutputStream());
    HttpManager::send(server.url("/second"), 1, OutputStream());
    ASSERT_TRUE(netkit::eventually([] { return netkit::recvQueued() == 2; }));
    HttpManager::httpRecvRun();
    ASSERT_EQ(listener_.heard.size(), 1u);
    EXPECT_EQ(listener_.heard[0].cmd, 101);
    HttpManager::httpRecvRun();
    ASSERT_EQ(listener_.heard.size(), 2u);
    EXPECT_EQ(listener_.heard[1].cmd, 102);
    EXPECT_EQ(listener_.heard[1].url, server.url("/second"));
    HttpManager::httpRecvRun();
    EXPECT_EQ(listener_.heard.size(), 2u);
}

TEST_F(Transport, AnIdleWorkerSleepsUntilASendWakesIt) {
    LoopbackServer server;
    server.start();
    HttpManager::init();
    const double before = threadCpuSeconds(HttpManager::connectHreadID);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    const double idle = threadCpuSeconds(HttpManager::connectHreadID) - before;
    // Polling every 100 us costs several per cent of a core; a sleeping thread costs nothing.
    EXPECT_LT(idle, 0.3 * 0.005);
    EXPECT_EQ(HttpManager::transfers(), 0);
    HttpManager::send(server.url("/user"), 3, OutputStream());
    EXPECT_TRUE(server.waitForRequests(1));
}

// An hour of game time with the server down: frames go on, the worker waits longer and longer between
// tries and costs next to nothing, and when the server is back every package arrives in its order.
TEST_F(Transport, AServerDownForAnHourIsRetriedWithABackOffAndGetsEverythingInOrder) {
    netkit::VirtualNetClock clock;
    HttpManager::setClock(&clock);
    LoopbackServer server;  // bound, not listening: refused, as when the server is down
    HttpManager::init();
    const double cpuBefore = threadCpuSeconds(HttpManager::connectHreadID);

    constexpr int kFramesPerSecond = 60;
    constexpr int kHour = 3600 * kFramesPerSecond;
    constexpr double kFrame = 1.0 / kFramesPerSecond;
    int sent = 0;
    sendInt(server.url("/user"), 2, sent++);
    ASSERT_TRUE(clock.settle());
    for (int frame = 1; frame <= kHour; ++frame) {
        // The game's part of a frame: a heartbeat every 300 s, and the reply hand-over.
        if (frame % (300 * kFramesPerSecond) == 0) {
            sendInt(server.url("/user"), 3, sent++);
        }
        HttpManager::httpRecvRun();
        clock.advance(kFrame);
        // Each time the back-off runs out, the test lets the worker try and settle into its next wait.
        if (clock.now() >= clock.until()) {
            ASSERT_TRUE(clock.settle()) << "frame " << frame;
        }
    }
    const double cpu = threadCpuSeconds(HttpManager::connectHreadID) - cpuBefore;
    EXPECT_LT(cpu, 3600.0 * 0.005);

    // 0.5 s doubling to 60 s, then every 60 s: 8 + 59 tries in the hour, each seen up to a frame late.
    const std::vector<double> waits = clock.waits();
    ASSERT_GE(waits.size(), 66u);
    ASSERT_LE(waits.size(), 68u);
    double expected = HttpManager::FIRST_BACK_OFF;
    for (size_t i = 0; i < waits.size(); ++i) {
        EXPECT_NEAR(waits[i], expected, 1e-6) << "wait " << i;
        expected = std::min(expected * 2, HttpManager::MAX_BACK_OFF);
    }
    EXPECT_EQ(HttpManager::transfers(), static_cast<int>(waits.size()));
    EXPECT_EQ(netkit::sendQueued(), 13u);
    EXPECT_TRUE(listener_.heard.empty());

    server.start();
    const size_t waitsBefore = clock.waits().size();
    clock.advance(60.0);
    ASSERT_TRUE(server.waitForRequests(13));
    ASSERT_TRUE(netkit::eventually([] { return netkit::sendQueued() == 0; }));
    const std::vector<Request> requests = server.requests();
    for (int i = 0; i < 13; ++i) {
        OutputStream body;
        body.writeInt(i);
        const int cmd = i == 0 ? 2 : 3;
        netkit::Bytes bytes = {0, 0, 0, static_cast<unsigned char>(cmd)};
        const netkit::Bytes payload = netkit::bytesOf(body);
        bytes.insert(bytes.end(), payload.begin(), payload.end());
        EXPECT_EQ(requests[static_cast<size_t>(i)].body, netkit::base64(bytes)) << "package " << i;
    }
    // Success ends the back-off: the queue went out without a wait in between.
    EXPECT_EQ(clock.waits().size(), waitsBefore);
}

TEST_F(Transport, ABackOffStartsAgainFromHalfASecondAfterASuccess) {
    netkit::VirtualNetClock clock;
    HttpManager::setClock(&clock);
    LoopbackServer down;
    LoopbackServer up;
    up.start();
    HttpManager::init();
    HttpManager::send(down.url("/a"), 1, OutputStream());
    for (int i = 0; i < 4; ++i) {
        ASSERT_TRUE(clock.settle());
        clock.advance(clock.until() - clock.now());
    }
    ASSERT_TRUE(clock.settle());
    down.start();
    HttpManager::send(up.url("/b"), 1, OutputStream());
    HttpManager::send(down.url("/c"), 1, OutputStream());
    clock.advance(clock.until() - clock.now());
    ASSERT_TRUE(down.waitForRequests(2));
    ASSERT_TRUE(up.waitForRequests(1));
    down.stop();  // down again: refused
    HttpManager::send(down.url("/d"), 1, OutputStream());
    ASSERT_TRUE(clock.settle());
    expectWaits(clock.waits(), {0.5, 1, 2, 4, 8, 0.5});
    EXPECT_EQ(down.requests()[0].path, "/a");
    EXPECT_EQ(down.requests()[1].path, "/c");
}

TEST_F(Transport, ABlackHoledServerFailsAtTheConnectTimeOutInsteadOfHoldingTheQueue) {
    netkit::VirtualNetClock clock;
    HttpManager::setClock(&clock);
    // The time-out is shortened so that the test does not take the game's ten seconds.
    HttpManager::setTimeouts(300, HttpManager::TRANSFER_TIMEOUT_MS);
    netkit::LogLines log;
    LoopbackServer server;
    server.blackHole();
    HttpManager::init();
    HttpManager::send(server.url("/user"), 1, OutputStream());
    ASSERT_TRUE(clock.settle());
    EXPECT_TRUE(log.has("!!!Connect Net Fail from  " + server.url("/user")));
    expectWaits(clock.waits(), {0.5});
    EXPECT_EQ(netkit::sendQueued(), 1u);
}

TEST_F(Transport, ShutdownEndsATransferThatNeverGetsAnAnswerAndFramesNeverWaitForIt) {
    LoopbackServer server;
    server.setHandler([](const Request&) { return Answer::hold(); });
    server.start();
    HttpManager::init();
    HttpManager::send(server.url("/note"), 1, OutputStream());
    ASSERT_TRUE(server.waitForRequests(1));
    // The worker is inside the transfer now; the frame's side takes no part in it.
    for (int frame = 0; frame < 600; ++frame) {
        HttpManager::httpRecvRun();
        sendInt(server.url("/user"), 3, frame);
    }
    EXPECT_EQ(netkit::sendQueued(), 601u);
    EXPECT_EQ(HttpManager::transfers(), 1);
    HttpManager::shutdown();
    EXPECT_FALSE(HttpManager::connectHreadID.joinable());
    EXPECT_EQ(netkit::sendQueued(), 0u);
    EXPECT_TRUE(listener_.heard.empty());
}

TEST_F(Transport, AReplyOverOneMebibyteIsDroppedAndTheRequestNotSentAgain) {
    netkit::LogLines log;
    LoopbackServer server;
    const std::string huge = "data=" + std::string(10 * 1024 * 1024, 'A');
    server.setHandler([&](const Request&) { return Answer::respond(huge); });
    server.start();
    HttpManager::init();
    HttpManager::send(server.url("/note"), 1, OutputStream());
    ASSERT_TRUE(netkit::eventually([] { return netkit::sendQueued() == 0; }));
    HttpManager::httpRecvRun();
    EXPECT_TRUE(listener_.heard.empty());
    EXPECT_EQ(netkit::recvQueued(), 0u);
    EXPECT_EQ(server.requests().size(), 1u);
    EXPECT_TRUE(log.has("over 1048576 bytes, dropped"));
}

TEST_F(Transport, PackagesConvertToAndFromBase64) {
    const std::unique_ptr<PKG> sent(new PKG("", 0x01020304, "\x05\x06", 2));
    EXPECT_EQ(HttpManager::PKGTOBASE64(sent.get()), netkit::base64({1, 2, 3, 4, 5, 6}));
    const std::unique_ptr<PKG> back(HttpManager::BASE64TOPKG(HttpManager::PKGTOBASE64(sent.get())));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->cmd, 0x01020304);
    ASSERT_EQ(back->len, 2);
    EXPECT_EQ(back->data[1], 6);
    EXPECT_EQ(back->url, "");
    // A negative command number survives the trip; three bytes are no package.
    const std::unique_ptr<PKG> negative(HttpManager::BASE64TOPKG(netkit::base64({0xFF, 0xFF, 0xFF, 0xFE})));
    ASSERT_TRUE(negative);
    EXPECT_EQ(negative->cmd, -2);
    EXPECT_EQ(HttpManager::BASE64TOPKG(netkit::base64({0, 0, 1})), nullptr);
}

}  // namespace
