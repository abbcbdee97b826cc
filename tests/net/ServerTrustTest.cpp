// Whom the transport trusts: an https server whose certificate cannot be checked is refused, and the
// refusal is one warning for the player however often the worker tries again; the game's queue waits, as
// for a server that is down. The real certificates (a test authority, a wrong one, a wrong name) are the
// cluster's TLS test, through a real TLS terminator.
#include "net/ServerTrust.h"

#include <filesystem>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "data/OutputStream.h"
#include "net/HttpManager.h"
#include "net/NetKit.h"

namespace {

int linesWith(const netkit::LogLines& log, const std::string& part) {
    int count = 0;
    for (const std::string& line : log.lines()) {
        count += line.find(part) != std::string::npos;
    }
    return count;
}

class Trust : public ::testing::Test {
protected:
    void SetUp() override {
        HttpManager::shutdown();
        ServerTrust::reset();
    }
    void TearDown() override {
        HttpManager::shutdown();
        HttpManager::setClock(nullptr);
        ServerTrust::caFile.clear();
        ServerTrust::reset();
    }
};

}  // namespace

TEST_F(Trust, ACertificateThatCannotBeCheckedIsOneWarningAcrossEveryRetry) {
    const std::string ca = std::string(QUARVEL_BINARY_DIR) + "/net-trust-not-a-ca.pem";
    std::ofstream(ca) << "not a certificate\n";
    ServerTrust::caFile = ca;
    netkit::VirtualNetClock clock;
    HttpManager::setClock(&clock);
    netkit::LogLines log;
    netkit::LoopbackServer server;
    server.start();
    const std::string url = "https://127.0.0.1:" + std::to_string(server.port()) + "/user";
    HttpManager::init();
    HttpManager::send(url, 1, OutputStream());
    for (int i = 0; i < 4; ++i) {
        ASSERT_TRUE(clock.settle());
        clock.advance(clock.until() - clock.now());
    }
    ASSERT_TRUE(clock.settle());
    EXPECT_GE(HttpManager::transfers(), 5);
    EXPECT_EQ(linesWith(log, "HttpManager: refused the server " + url + ": "), 1);
    EXPECT_EQ(linesWith(log, "playing offline, trying again later"), 1);
    // Nothing reached the server, and the package waits first in the queue.
    EXPECT_TRUE(server.requests().empty());
    EXPECT_EQ(netkit::sendQueued(), 1u);
    std::filesystem::remove(ca);
}

TEST_F(Trust, AServerThatIsDownIsNoCertificateWarning) {
    netkit::VirtualNetClock clock;
    HttpManager::setClock(&clock);
    netkit::LogLines log;
    netkit::LoopbackServer down;  // bound, not listening
    HttpManager::init();
    HttpManager::send("https://127.0.0.1:" + std::to_string(down.port()) + "/user", 1, OutputStream());
    ASSERT_TRUE(clock.settle());
    EXPECT_EQ(linesWith(log, "refused the server"), 0);
    EXPECT_TRUE(log.has("!!!Connect Net Fail from  https://127.0.0.1:"));
}
