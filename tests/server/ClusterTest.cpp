// Several quarvel-server processes on one PostgreSQL database, behind a real load balancer (HAProxy) on
// the game's two ports: the game end to end through it with requests alternating between the processes,
// the daily board entered through both, and the faults of such a setup: one process killed mid-load, the
// database restarted mid-load.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "ClusterKit.h"
#include "DailyKit.h"
#include "ServerKit.h"
#include "support/Dependency.h"

using clusterkit::freePort;
using clusterkit::listening;
using clusterkit::spawnProgram;
using serverkit::post;
using serverkit::replyOf;
using serverkit::request;
using serverkit::RunningServer;

namespace {

constexpr const char* kHaproxy = "/usr/sbin/haproxy";

// Requests to a server's log, the health checks left out.
int requestsIn(const std::string& log) {
    std::istringstream lines(serverkit::readAll(log));
    int count = 0;
    for (std::string line; std::getline(lines, line);) {
        count +=
            line.find(" request ") != std::string::npos && line.find("path=/health") == std::string::npos;
    }
    return count;
}

// Two server processes on one fresh PostgreSQL database and HAProxy in front of them on two ports, taking
// turns between the processes and leaving out one whose health URL fails.
class Cluster : public ::testing::Test {
protected:
    void SetUp() override {
        std::string why;
        pg = serverkit::Postgres::get(&why);
        if (!pg) {
            QUARVEL_SKIP_WITHOUT("the PostgreSQL variant: " + why);
        }
        if (!std::filesystem::exists(kHaproxy)) {
            QUARVEL_SKIP_WITHOUT("HAProxy is not installed (Debian's haproxy package)");
        }
        const std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        dir = serverkit::scratch("cluster-" + name);
        db = pg->freshDatabase(name);
        for (const char* which : {"a", "b"}) {
            std::filesystem::create_directories(dir + "/" + which);
            servers.push_back(std::make_unique<RunningServer>(dir + "/" + which, db));
        }
        ad = freePort();
        user = freePort();
        std::ofstream config(dir + "/haproxy.cfg");
        // `timeout http-request`: a client that has not sent its whole request (headers and body, with
        // the buffering option) in 5 s is closed by the balancer, however slowly its bytes trickle, so
        // slow clients never reach the servers.
        config << "global\n    maxconn 2048\n"
               << "defaults\n    mode http\n    timeout connect 1s\n    timeout client 30s\n"
               << "    timeout server 30s\n    timeout http-request 5s\n    option http-buffer-request\n"
               << "    retries 3\n    option redispatch 1\n"
               << "    default-server inter 200ms fall 1 rise 1\n";
        for (const bool isAd : {true, false}) {
            const std::string side = isAd ? "ad" : "user";
            config << "frontend " << side << "\n    bind 127.0.0.1:" << (isAd ? ad : user) << "\n"
                   << "    default_backend " << side << "_servers\n"
                   << "backend " << side << "_servers\n    balance roundrobin\n"
                   << "    option httpchk GET /health\n";
            for (size_t i = 0; i < servers.size(); ++i) {
                config << "    server s" << i << " 127.0.0.1:" << (isAd ? servers[i]->ad : servers[i]->user)
                       << " check\n";
            }
        }
        config.close();
        balancer = spawnProgram({kHaproxy, "-db", "-f", dir + "/haproxy.cfg"}, dir + "/haproxy.txt");
        for (int i = 0; i < 500 && !(listening(ad) && listening(user)); ++i) {
            usleep(10000);
        }
        ASSERT_TRUE(listening(ad) && listening(user)) << serverkit::readAll(dir + "/haproxy.txt");
    }

    void TearDown() override {
        if (balancer > 0) {
            kill(balancer, SIGTERM);
            serverkit::waitFor(balancer);
        }
        servers.clear();
    }

    std::string log(const size_t server) const {
        return dir + "/" + (server == 0 ? "a" : "b") + "/serve-stderr.txt";
    }

    // The game headless through the balancer, with its data in `data` under the test's folder; its log.
    std::string play(const std::string& data, const char* date, const std::string& name) const {
        const std::string output = dir + "/" + name + ".txt";
        const int status = serverkit::waitFor(
            spawnProgram({QUARVEL_EXECUTABLE, "--headless", "--autoplay", "--frames", "420", "--date", date,
                          "--data-dir", dir + "/" + data, "--server", "127.0.0.1", "--server-ports",
                          std::to_string(ad) + "," + std::to_string(user)},
                         output));
        EXPECT_EQ(status, 0) << serverkit::readAll(output);
        return serverkit::readAll(output);
    }

    // Whether the game's log shows an account made through the balancer.
    bool madeAccount(const std::string& output) const {
        return output.find("-recv cmd 101 from http://127.0.0.1:" + std::to_string(user) + "/user") !=
               std::string::npos;
    }

    serverkit::Outcome admin(std::vector<std::string> words) const {
        words.insert(words.begin(), {"--db", db});
        return serverkit::run(dir, words);
    }

    serverkit::Postgres* pg = nullptr;
    std::string dir;
    std::string db;
    std::vector<std::unique_ptr<RunningServer>> servers;
    int ad = 0;
    int user = 0;
    pid_t balancer = -1;
};

TEST_F(Cluster, TheGameGoesThroughTheBalancerWithRequestsAlternatingBetweenTheProcesses) {
    ASSERT_EQ(admin({"ad", "set", "--banner-unit", "srv-banner", "--banner", "1,2,3,4,5,250"}).status, 0);
    // A fresh install: ad settings and notes while loading, an account at the first menu.
    const std::string first = play("data", "2026-03-01", "first");
    EXPECT_NE(first.find("-recv cmd 101 from http://127.0.0.1:" + std::to_string(ad) + "/ad"),
              std::string::npos)
        << first;
    EXPECT_TRUE(madeAccount(first)) << first;
    EXPECT_EQ(admin({"accounts", "count"}).out, "1\n");
    ASSERT_EQ(admin({"note", "add", "Fresh from the cluster"}).status, 0);
    // The next start logs in with the stored id, through whichever process, and fetches the note.
    const std::string second = play("data", "2026-03-01", "second");
    EXPECT_NE(second.find("-recv cmd 102 from"), std::string::npos) << second;
    EXPECT_NE(second.find("-recv cmd 101 from http://127.0.0.1:" + std::to_string(user) + "/note"),
              std::string::npos)
        << second;
    EXPECT_EQ(admin({"accounts", "count"}).out, "1\n");
    // The requests of a whole session, a few, alternated.
    for (int i = 0; i < 10; ++i) {
        OutputStream ask;
        ask.writeInt(10);
        const auto notes = replyOf(post(user, "/note", request(1, ask)));
        ASSERT_TRUE(notes);
        InputStream in = notes->stream();
        EXPECT_EQ(in.readInt(), 1);
    }
    const int a = requestsIn(log(0));
    const int b = requestsIn(log(1));
    EXPECT_GE(a, 5);
    EXPECT_GE(b, 5);
    EXPECT_LE(std::abs(a - b), 2) << a << " and " << b;
}

TEST_F(Cluster, TheDailyBoardIsOneTableWhicheverProcessTakesAnEntry) {
    const int day = dailykit::dayOf(static_cast<std::int64_t>(std::time(nullptr)));
    dailykit::Game low = dailykit::play(day, "greedy");
    dailykit::Game high = dailykit::play(day, "lookahead");
    if (low.score > high.score) {
        std::swap(low, high);
    }
    ASSERT_LT(low.score, high.score);
    const std::string ann = dailykit::createAccount(user);
    const std::string bob = dailykit::createAccount(user);
    // Each player's game goes to another process.
    const auto first = dailykit::tableOf(
        post(servers[0]->user, "/daily", dailykit::submit(ann, day, "Ann", low.score, low.taps)));
    ASSERT_TRUE(first);
    EXPECT_EQ(first->rank, 1);
    const auto second = dailykit::tableOf(
        post(servers[1]->user, "/daily", dailykit::submit(bob, day, "Bob", high.score, high.taps)));
    ASSERT_TRUE(second);
    EXPECT_EQ(second->rank, 1);
    EXPECT_EQ(second->entries, 2);
    // Ann's resend reaches the other process: the same entry; Bob's other game, the first process: refused.
    const auto resent = dailykit::tableOf(
        post(servers[1]->user, "/daily", dailykit::submit(ann, day, "Ann", low.score, low.taps)));
    ASSERT_TRUE(resent);
    EXPECT_EQ(resent->rank, 2);
    EXPECT_EQ(post(servers[0]->user, "/daily", dailykit::submit(bob, day, "Bob", low.score, low.taps)).status,
              409);
    // Through the balancer, whichever process answers, the one table.
    for (int i = 0; i < 4; ++i) {
        const auto table = dailykit::tableOf(post(user, "/daily", dailykit::standings(ann, day)));
        ASSERT_TRUE(table);
        EXPECT_EQ(table->entries, 2);
        EXPECT_EQ(table->score, low.score);
        EXPECT_EQ(table->rank, 2);
        ASSERT_EQ(table->top.size(), 2u);
        EXPECT_EQ(table->top[0].name, "Bob");
        EXPECT_EQ(table->top[1].name, "Ann");
        EXPECT_TRUE(table->top[1].mine);
    }
    // One account's two games sent to both processes at the same moment: one is entered, the other refused.
    const std::string cy = dailykit::createAccount(user);
    std::vector<long> statuses(2);
    std::vector<std::thread> racers;
    for (size_t i = 0; i < 2; ++i) {
        racers.emplace_back([&, i] {
            const dailykit::Game& game = i == 0 ? low : high;
            statuses[i] =
                post(servers[i]->user, "/daily", dailykit::submit(cy, day, "Cyd", game.score, game.taps))
                    .status;
        });
    }
    for (std::thread& racer : racers) {
        racer.join();
    }
    std::sort(statuses.begin(), statuses.end());
    EXPECT_EQ(statuses, (std::vector<long>{200, 409}));
    EXPECT_EQ(serverkit::sql(db, "SELECT count(*) FROM daily_entries"), "3\n");
    const serverkit::Response page = post(user, "/daily", "", "GET");
    EXPECT_EQ(page.status, 200);
    EXPECT_NE(page.body.find("3 players entered."), std::string::npos) << page.body;
}

// Clients that post account creations and heartbeats through the balancer, each request tried again (as
// the game's queue does) until it is answered; every account whose creation was answered is remembered.
class Load {
public:
    Load(const int ad, const int user, const int clients) : user_(user) {
        (void)ad;
        for (int c = 0; c < clients; ++c) {
            threads_.emplace_back([this] { run(); });
        }
    }
    ~Load() { stop(); }

    void stop() {
        running_ = false;
        for (std::thread& thread : threads_) {
            thread.join();
        }
        threads_.clear();
    }

    std::vector<std::string> accounts() {
        const std::lock_guard<std::mutex> lock(mutex_);
        return accounts_;
    }
    int answered() const { return answered_; }
    int undelivered() const { return undelivered_; }
    int retries() const { return retries_; }

private:
    // One request delivered, trying again for up to 20 s; its reply package, or nothing.
    std::optional<serverkit::Package> deliver(const std::string& body) {
        for (int attempt = 0; attempt < 200; ++attempt) {
            if (attempt > 0) {
                ++retries_;
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
            }
            const auto reply = replyOf(post(user_, "/user", body));
            if (reply) {
                ++answered_;
                return reply;
            }
        }
        ++undelivered_;
        return std::nullopt;
    }

    void run() {
        while (running_) {
            OutputStream create;
            create.writeUTF("google_play");
            const auto made = deliver(request(1, create));
            if (!made || made->cmd != 101) {
                continue;
            }
            const std::string id = made->stream().readUTF();
            {
                const std::lock_guard<std::mutex> lock(mutex_);
                accounts_.push_back(id);
            }
            OutputStream beat;
            beat.writeUTF(id);
            deliver(request(3, beat));
        }
    }

    int user_;
    std::atomic<bool> running_{true};
    std::atomic<int> answered_{0};
    std::atomic<int> undelivered_{0};
    std::atomic<int> retries_{0};
    std::mutex mutex_;
    std::vector<std::string> accounts_;
    std::vector<std::thread> threads_;
};

// Every account a client was told about is in the database, looked up by its digest in one query.
void expectEveryAccountKept(const std::string& db, const std::vector<std::string>& accounts) {
    std::string list;
    for (const std::string& id : accounts) {
        ASSERT_EQ(id.find_first_not_of("0123456789abcdef"), std::string::npos);
        list += (list.empty() ? "" : ",") + std::string("sha256('") + id + "'::bytea)";
    }
    EXPECT_EQ(serverkit::sql(db, "SELECT count(*) FROM accounts WHERE digest IN (" + list + ")"),
              std::to_string(accounts.size()) + "\n")
        << "an answered account creation was lost";
}

TEST_F(Cluster, OneProcessKilledMidLoadLosesNothingAndTheOtherServesOn) {
    Load load(ad, user, 8);
    std::this_thread::sleep_for(std::chrono::milliseconds(700));
    const int before = load.answered();
    EXPECT_EQ(servers[0]->stop(SIGKILL), 128 + SIGKILL);
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    load.stop();
    EXPECT_EQ(load.undelivered(), 0);
    EXPECT_GT(load.answered(), before + 20) << "the other process stopped serving";
    const std::vector<std::string> accounts = load.accounts();
    ASSERT_GT(accounts.size(), 10u);
    // Creations answered by either process are all in the database (some more may be, whose answer the
    // killed process never sent).
    EXPECT_GE(std::stoll(admin({"accounts", "count"}).out), static_cast<long long>(accounts.size()));
    expectEveryAccountKept(db, accounts);
    // And a game starting now gets its account from the process left.
    const std::string game = play("data", "2026-03-01", "after-kill");
    EXPECT_TRUE(madeAccount(game)) << game;
    std::printf("killed one of two processes: %d requests answered, %d retries, %zu accounts kept\n",
                load.answered(), load.retries(), accounts.size());
}

TEST_F(Cluster, TheServersReconnectByThemselvesWhenTheDatabaseRestarts) {
    Load load(ad, user, 8);
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    ASSERT_TRUE(pg->stop());
    // While it is down, the health URL says so and the balancer answers for no one.
    const serverkit::Response down = post(servers[1]->user, "/health", "", "GET");
    EXPECT_EQ(down.status, 503);
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    ASSERT_TRUE(pg->start());
    const int restarted = load.answered();
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    load.stop();
    EXPECT_EQ(load.undelivered(), 0);
    EXPECT_GT(load.answered(), restarted + 20) << "the servers did not come back";
    for (const auto& server : servers) {
        EXPECT_EQ(post(server->user, "/health", "", "GET").status, 200);
    }
    const std::vector<std::string> accounts = load.accounts();
    EXPECT_GE(std::stoll(admin({"accounts", "count"}).out), static_cast<long long>(accounts.size()));
    expectEveryAccountKept(db, accounts);
    // Both processes served after the restart.
    EXPECT_GT(requestsIn(log(0)), 0);
    EXPECT_GT(requestsIn(log(1)), 0);
    const std::string game = play("data", "2026-03-01", "after-restart");
    EXPECT_TRUE(madeAccount(game)) << game;
    std::printf("database restarted under load: %d requests answered, %d retries, %zu accounts kept\n",
                load.answered(), load.retries(), accounts.size());
}

}  // namespace
