// The game over https: the server stays plain http behind a TLS terminator (HAProxy, as in the cluster
// test), with a certificate authority and a server certificate the test makes with openssl at run time.
// The game trusts the test authority only through --server-ca; another authority, a name the certificate
// does not carry, or the system's store (which knows nothing of the test's authority) are each refused with
// one warning, and the game plays on offline. Plain http to a local server still works.
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ClusterKit.h"
#include "ServerKit.h"
#include "support/Dependency.h"

using clusterkit::freePort;
using clusterkit::listening;
using clusterkit::spawnProgram;
using serverkit::readAll;
using serverkit::RunningServer;

namespace {

constexpr const char* kHaproxy = "/usr/sbin/haproxy";
constexpr const char* kOpenssl = "/usr/bin/openssl";

int shell(const std::string& command) {
    const int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// A certificate authority ("name".pem and its key), made fresh; false when openssl failed (its words in log).
bool makeAuthority(const std::string& dir, const std::string& name) {
    return shell(std::string(kOpenssl) +
                 " req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -days 2" +
                 " -subj '/CN=Quarvel test authority " + name + "' -keyout " + dir + "/" + name +
                 ".key -out " + dir + "/" + name + ".pem -addext basicConstraints=critical,CA:TRUE" +
                 " -addext keyUsage=critical,keyCertSign,cRLSign >> " + dir + "/openssl.txt 2>&1") == 0;
}

// A server certificate for the DNS name `host`, signed by the authority `ca`, with its key in one PEM file
// as HAProxy takes it.
bool makeServerCertificate(const std::string& dir, const std::string& ca, const std::string& host) {
    std::ofstream(dir + "/server.ext")
        << "subjectAltName=DNS:" << host << "\nextendedKeyUsage=serverAuth\nbasicConstraints=CA:FALSE\n";
    const std::string log = " >> " + dir + "/openssl.txt 2>&1";
    return shell(std::string(kOpenssl) +
                 " req -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -subj '/CN=" + host +
                 "' -keyout " + dir + "/server.key -out " + dir + "/server.csr" + log) == 0 &&
           shell(std::string(kOpenssl) + " x509 -req -days 2 -in " + dir + "/server.csr -CA " + dir + "/" +
                 ca + ".pem -CAkey " + dir + "/" + ca + ".key -CAcreateserial -extfile " + dir +
                 "/server.ext -out " + dir + "/server.crt" + log) == 0 &&
           shell("cat " + dir + "/server.crt " + dir + "/server.key > " + dir + "/server.pem") == 0;
}

// Lines of a text that hold `part`.
int linesWith(const std::string& text, const std::string& part) {
    std::istringstream lines(text);
    int count = 0;
    for (std::string line; std::getline(lines, line);) {
        count += line.find(part) != std::string::npos;
    }
    return count;
}

// One quarvel-server on a SQLite file, and HAProxy terminating TLS in front of it: on one port for every
// command (routed by path), and on two ports as the game's two.
class Tls : public ::testing::Test {
protected:
    void SetUp() override {
        if (!std::filesystem::exists(kHaproxy)) {
            QUARVEL_SKIP_WITHOUT("HAProxy is not installed (Debian's haproxy package)");
        }
        if (!std::filesystem::exists(kOpenssl)) {
            QUARVEL_SKIP_WITHOUT("openssl is not installed (Debian's openssl package)");
        }
        const std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        dir = serverkit::scratch("tls-" + name);
        ASSERT_TRUE(makeAuthority(dir, "ca") && makeAuthority(dir, "other-ca") &&
                    makeServerCertificate(dir, "ca", "localhost"))
            << readAll(dir + "/openssl.txt");
        server = std::make_unique<RunningServer>(dir, dir + "/server.db");
        one = freePort();
        ad = freePort();
        user = freePort();
        std::ofstream config(dir + "/haproxy.cfg");
        const std::string bind = " ssl crt " + dir + "/server.pem\n";
        config << "global\n    maxconn 256\n"
               << "defaults\n    mode http\n    timeout connect 1s\n    timeout client 30s\n"
               << "    timeout server 30s\n    timeout http-request 5s\n"
               << "frontend one\n    bind 127.0.0.1:" << one << bind
               << "    use_backend ad if { path /ad /rate /share }\n    default_backend user\n"
               << "frontend ad\n    bind 127.0.0.1:" << ad << bind << "    default_backend ad\n"
               << "frontend user\n    bind 127.0.0.1:" << user << bind << "    default_backend user\n"
               << "backend ad\n    server s0 127.0.0.1:" << server->ad << "\n"
               << "backend user\n    server s0 127.0.0.1:" << server->user << "\n";
        config.close();
        balancer = spawnProgram({kHaproxy, "-db", "-f", dir + "/haproxy.cfg"}, dir + "/haproxy.txt");
        for (int i = 0; i < 500 && !(listening(one) && listening(ad) && listening(user)); ++i) {
            usleep(10000);
        }
        ASSERT_TRUE(listening(one) && listening(ad) && listening(user)) << readAll(dir + "/haproxy.txt");
    }

    void TearDown() override {
        if (balancer > 0) {
            kill(balancer, SIGTERM);
            serverkit::waitFor(balancer);
        }
        server.reset();
    }

    struct Game {
        int status = -1;
        std::string log;
        std::string lastScreen;  // the screen on top at the last frame
    };

    // The game headless on a first launch with `server` options; 420 frames take it into a round.
    Game play(const std::string& name, const std::vector<std::string>& server) const {
        std::vector<std::string> words = {QUARVEL_EXECUTABLE,
                                          "--headless",
                                          "--autoplay",
                                          "--frames",
                                          "420",
                                          "--date",
                                          "2026-03-01",
                                          "--data-dir",
                                          dir + "/data-" + name,
                                          "--frame-log",
                                          dir + "/" + name + "-frames.csv"};
        words.insert(words.end(), server.begin(), server.end());
        Game game;
        game.status = serverkit::waitFor(spawnProgram(words, dir + "/" + name + ".txt"));
        game.log = readAll(dir + "/" + name + ".txt");
        const std::string frames = readAll(dir + "/" + name + "-frames.csv");
        const size_t end = frames.find_last_not_of('\n');
        const size_t comma = frames.rfind(',', end);
        if (end != std::string::npos && comma != std::string::npos) {
            game.lastScreen = frames.substr(comma + 1, end - comma);
        }
        return game;
    }

    std::string at(const int port) const { return "localhost:" + std::to_string(port); }

    std::string dir;
    std::unique_ptr<RunningServer> server;
    int one = 0;
    int ad = 0;
    int user = 0;
    pid_t balancer = -1;
};

TEST_F(Tls, TheGamePlaysThroughTheTerminatorTrustingTheTestAuthority) {
    struct Case {
        const char* name;
        std::vector<std::string> options;
        std::string user;  // where the account is made
        std::string ad;
    };
    const std::vector<Case> cases = {
        {"one-port",
         {"--server", "https://" + at(one), "--server-ca", dir + "/ca.pem"},
         "https://" + at(one) + "/user",
         "https://" + at(one) + "/ad"},
        {"two-ports",
         {"--server", "https://localhost", "--server-ports", std::to_string(ad) + "," + std::to_string(user),
          "--server-ca", dir + "/ca.pem"},
         "https://" + at(user) + "/user",
         "https://" + at(ad) + "/ad"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Game game = play(c.name, c.options);
        EXPECT_EQ(game.status, 0) << game.log;
        EXPECT_EQ(linesWith(game.log, "-recv cmd 101 from " + c.ad), 1) << game.log;
        EXPECT_EQ(linesWith(game.log, "-recv cmd 101 from " + c.user), 1) << game.log;
        EXPECT_EQ(linesWith(game.log, "refused the server"), 0) << game.log;
        EXPECT_EQ(game.lastScreen, "Game");
    }
    EXPECT_EQ(serverkit::run(dir, {"--db", dir + "/server.db", "accounts", "count"}).out, "2\n");
}

TEST_F(Tls, AWrongCertificateIsOneWarningAndTheGamePlaysOnOffline) {
    struct Case {
        const char* name;
        std::vector<std::string> options;
        std::string url;  // of the first request, refused
        const char* why;  // in libcurl's words
    };
    const std::vector<Case> cases = {
        {"another-authority",
         {"--server", "https://" + at(one), "--server-ca", dir + "/other-ca.pem"},
         "https://" + at(one) + "/ad",
         "unable to get local issuer certificate"},
        {"the-system-store",
         {"--server", "https://" + at(one)},
         "https://" + at(one) + "/ad",
         "unable to get local issuer certificate"},
        {"another-name",
         {"--server", "https://127.0.0.1:" + std::to_string(one), "--server-ca", dir + "/ca.pem"},
         "https://127.0.0.1:" + std::to_string(one) + "/ad",
         "target host name '127.0.0.1'"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Game game = play(c.name, c.options);
        EXPECT_EQ(game.status, 0) << game.log;
        EXPECT_EQ(linesWith(game.log, "refused the server " + c.url + ": "), 1) << game.log;
        EXPECT_EQ(linesWith(game.log, "refused the server"), 1) << game.log;
        EXPECT_EQ(linesWith(game.log, c.why), 1) << game.log;
        // Nothing got through; the retries at the back-off say no more (net/ServerTrustTest.cpp).
        EXPECT_GE(linesWith(game.log, "!!!Connect Net Fail from  " + c.url), 1) << game.log;
        EXPECT_EQ(linesWith(game.log, "-recv cmd"), 0) << game.log;
        EXPECT_EQ(game.lastScreen, "Game");
    }
    EXPECT_EQ(linesWith(server->log(), " request "), 0) << server->log();
}

TEST_F(Tls, PlainHttpStillReachesALocalServer) {
    const Game bare = play("bare-host", {"--server", "127.0.0.1", "--server-ports",
                                         std::to_string(server->ad) + "," + std::to_string(server->user)});
    EXPECT_EQ(bare.status, 0) << bare.log;
    EXPECT_EQ(
        linesWith(bare.log, "-recv cmd 101 from http://127.0.0.1:" + std::to_string(server->user) + "/user"),
        1)
        << bare.log;
    const Game address =
        play("http-address", {"--server", "http://127.0.0.1", "--server-ports",
                              std::to_string(server->ad) + "," + std::to_string(server->user)});
    EXPECT_EQ(address.status, 0) << address.log;
    EXPECT_EQ(
        linesWith(address.log, "-recv cmd 101 from http://127.0.0.1:" + std::to_string(server->ad) + "/ad"),
        1)
        << address.log;
    EXPECT_EQ(linesWith(address.log, "refused the server"), 0);
}

}  // namespace
