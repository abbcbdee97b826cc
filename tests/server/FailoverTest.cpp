// Past one database machine: a PostgreSQL primary and a streaming standby with synchronous replication,
// each in a network namespace of its own (a test host), and two quarvel-server processes in a third that
// name both hosts in one libpq URI. Under load the primary goes (its postmaster killed with SIGKILL, or its
// machine vanishing: its link cut first) and the standby is promoted: every account and note whose request
// was acknowledged is on the new primary, the servers answer 503 while there is no primary, and they serve
// again by themselves. Without the rights to
// make namespaces (not root, no `ip`), the two databases run on two loopback ports instead, and the test
// says so.
//
// Its own CTest entry (server_failover); it prints the times it measured, which `make bench` collects.
#include <fcntl.h>
#include <sched.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "ClusterKit.h"
#include "ServerKit.h"
#include "support/Dependency.h"
#include "support/Scratch.h"

using serverkit::readAll;
using serverkit::replyOf;
using serverkit::request;
using serverkit::RunningServer;

namespace {

using Clock = std::chrono::steady_clock;

// The test hosts' network: a private range that exists only inside the namespaces the test makes.
constexpr const char* kSubnet = "10.231.31.";
constexpr int kPgPort = 5432;

int shell(const std::string& command) {
    const int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The state letter of a process from /proc, or nothing when there is none.
char stateOf(const pid_t pid) {
    const std::string stat = readAll("/proc/" + std::to_string(pid) + "/stat");
    const size_t close = stat.rfind(')');
    return close == std::string::npos || close + 2 >= stat.size() ? '\0' : stat[close + 2];
}

// Still running: a process that has ended is gone even before whoever adopted it reaps it.
bool running(const pid_t pid) {
    const char state = stateOf(pid);
    return state != '\0' && state != 'Z' && state != 'X';
}

// The processes whose parent is `parent`, from /proc.
std::vector<pid_t> childrenOf(const pid_t parent) {
    std::vector<pid_t> children;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator("/proc", error)) {
        const std::string name = entry.path().filename().string();
        if (name.find_first_not_of("0123456789") != std::string::npos) {
            continue;
        }
        // pid (comm) state ppid ...: the command may hold spaces and parentheses, so read after the last ')'.
        const std::string stat = readAll(entry.path().string() + "/stat");
        const size_t close = stat.rfind(')');
        if (close == std::string::npos) {
            continue;
        }
        std::istringstream fields(stat.substr(close + 1));
        std::string state;
        long ppid = 0;
        if (fields >> state >> ppid && ppid == parent) {
            children.push_back(static_cast<pid_t>(std::stol(name)));
        }
    }
    return children;
}

// Three network namespaces joined by a bridge in the first: the servers' host and the two database hosts.
// The test's own thread enters the servers' host, so that the servers it starts and its clients are
// there, on that host's loopback, and reach the databases only across the bridge.
class TestHosts {
public:
    ~TestHosts() {
        leave();
        for (const std::string& name : made_) {
            shell("ip netns delete " + name + " > /dev/null 2>&1");
        }
    }

    // False with why when the namespaces cannot be made here.
    bool make(std::string& why) {
        if (geteuid() != 0) {
            why = "not root";
            return false;
        }
        if (shell("ip -V > /dev/null 2>&1") != 0) {
            why = "no ip command (Debian's iproute2)";
            return false;
        }
        const std::string stem = "qvfo" + std::to_string(getpid());
        app = stem + "app";
        primary = stem + "pri";
        standby = stem + "sby";
        for (const std::string& name : {app, primary, standby}) {
            if (shell("ip netns add " + name + " > /dev/null 2>&1") != 0) {
                why = "ip netns add failed";
                return false;
            }
            made_.push_back(name);
        }
        const std::vector<std::string> steps = {
            "ip -n " + app + " link set lo up",
            "ip -n " + app + " link add br0 type bridge",
            "ip -n " + app + " addr add " + kSubnet + "1/24 dev br0",
            "ip -n " + app + " link set br0 up",
        };
        for (const std::string& step : steps) {
            if (shell(step + " > /dev/null 2>&1") != 0) {
                why = "could not set up the bridge: " + step;
                return false;
            }
        }
        return join(primary, "p", primaryAddress(), why) && join(standby, "s", standbyAddress(), why) &&
               enter(why);
    }

    std::string primaryAddress() const { return std::string(kSubnet) + "11"; }
    std::string standbyAddress() const { return std::string(kSubnet) + "12"; }

    // Back to the namespace the test started in.
    void leave() {
        if (home_ >= 0) {
            setns(home_, CLONE_NEWNET);
            close(home_);
            home_ = -1;
        }
    }

    std::string app;
    std::string primary;
    std::string standby;

private:
    // A database host: a veth pair from the bridge into the namespace `name`, with `address`.
    bool join(const std::string& name, const std::string& tag, const std::string& address, std::string& why) {
        const std::string port = "v" + tag;
        const std::vector<std::string> steps = {
            "ip -n " + app + " link add " + port + " type veth peer name eth0 netns " + name,
            "ip -n " + app + " link set " + port + " master br0",
            "ip -n " + app + " link set " + port + " up",
            "ip -n " + name + " link set lo up",
            "ip -n " + name + " addr add " + address + "/24 dev eth0",
            "ip -n " + name + " link set eth0 up",
        };
        for (const std::string& step : steps) {
            if (shell(step + " > /dev/null 2>&1") != 0) {
                why = "could not join a host: " + step;
                return false;
            }
        }
        return true;
    }

    bool enter(std::string& why) {
        home_ = open("/proc/self/ns/net", O_RDONLY | O_CLOEXEC);
        const int there = open(("/run/netns/" + app).c_str(), O_RDONLY | O_CLOEXEC);
        const bool entered = home_ >= 0 && there >= 0 && setns(there, CLONE_NEWNET) == 0;
        if (there >= 0) {
            close(there);
        }
        if (!entered) {
            why = "could not enter the servers' namespace";
        }
        return entered;
    }

    std::vector<std::string> made_;
    int home_ = -1;
};

// One PostgreSQL server of the test's own in a fresh folder, run as the postgres user when the test is root
// (initdb refuses root), on `address`:`port` inside the namespace `host` (none: this one), and on a Unix
// socket in its folder, which the test itself uses from any namespace.
class Database {
public:
    Database(std::string bin, std::string host, std::string address, const int port)
        : bin_(std::move(bin)), host_(std::move(host)), address_(std::move(address)), port_(port) {}
    ~Database() {
        if (!dir_.empty()) {
            asOwner("pg_ctl -D " + dir_ + "/data -m immediate -w stop > /dev/null 2>&1");
            std::error_code error;
            std::filesystem::remove_all(dir_, error);
        }
    }

    // A folder of its own, owned by the user the server runs as.
    bool prepare(std::string& why) {
        dir_ = testscratch::temporaryFolder("quarvel-failover");
        if (dir_.empty()) {
            why = "cannot make a temporary folder";
            return false;
        }
        if (geteuid() == 0) {
            const passwd* const owner = getpwnam("postgres");
            if (owner == nullptr || chown(dir_.c_str(), owner->pw_uid, owner->pw_gid) != 0) {
                why = "running as root and there is no postgres user to run the database as";
                return false;
            }
            user_ = "runuser -u postgres -- ";
        }
        return true;
    }

    // A new primary, ready to stream to a standby.
    bool initPrimary(std::string& why) {
        if (asOwner("initdb -D " + dir_ + "/data -U postgres -A trust -E UTF8 --no-sync > " + dir_ +
                    "/initdb.log 2>&1") != 0) {
            why = "initdb failed: " + readAll(dir_ + "/initdb.log");
            return false;
        }
        std::ofstream(dir_ + "/data/pg_hba.conf", std::ios::app)
            << "host all all " << kSubnet << "0/24 trust\nhost replication all " << kSubnet << "0/24 trust\n";
        std::ofstream(dir_ + "/data/postgresql.conf", std::ios::app)
            << "fsync = off\nwal_level = replica\nmax_wal_senders = 4\nmax_connections = 100\n"
            << "synchronous_commit = on\n";
        return true;
    }

    // A copy of `primary` that streams from it; promoted, it waits for no standby (there is none left).
    bool initStandby(const Database& primary, std::string& why) {
        if (asOwner("pg_basebackup -h " + primary.address_ + " -p " + std::to_string(primary.port_) +
                    " -U postgres -D " + dir_ + "/data -X stream -c fast --no-sync > " + dir_ +
                    "/basebackup.log 2>&1") != 0) {
            why = "pg_basebackup failed: " + readAll(dir_ + "/basebackup.log");
            return false;
        }
        std::ofstream(dir_ + "/data/postgresql.conf", std::ios::app)
            << "synchronous_standby_names = ''\nprimary_conninfo = 'host=" << primary.address_
            << " port=" << primary.port_ << " user=postgres application_name=standby'\n";
        std::ofstream(dir_ + "/data/standby.signal");
        return true;
    }

    bool start(std::string& why) {
        if (asOwner("pg_ctl -D " + dir_ + "/data -l " + dir_ + "/log -w -o \"-k " + dir_ +
                    " -c listen_addresses=" + address_ + " -c port=" + std::to_string(port_) +
                    "\" start > /dev/null 2>&1") != 0) {
            why = "PostgreSQL did not start: " + readAll(dir_ + "/log");
            return false;
        }
        return true;
    }

    bool promote() { return asOwner("pg_ctl -D " + dir_ + "/data -w promote > /dev/null 2>&1") == 0; }

    // The postmaster's process id, from its pid file.
    pid_t postmaster() const {
        std::istringstream file(readAll(dir_ + "/data/postmaster.pid"));
        long pid = 0;
        file >> pid;
        return static_cast<pid_t>(pid);
    }

    // Through the Unix socket in its folder.
    std::string local(const std::string& database) const {
        return "postgresql://postgres@/" + database + "?host=" + dir_ + "&port=" + std::to_string(port_);
    }
    std::string hostPort() const { return address_ + ":" + std::to_string(port_); }
    std::string log() const { return readAll(dir_ + "/log"); }

private:
    int asOwner(const std::string& command) const {
        const std::string inHost = host_.empty() ? "" : "ip netns exec " + host_ + " ";
        return shell(inHost + user_ + bin_ + "/" + command);
    }

    std::string bin_;
    std::string host_;
    std::string address_;
    int port_;
    std::string dir_;
    std::string user_;
};

// One request and what came of it, in seconds since the load began.
struct Sample {
    double start = 0;
    double end = 0;
    long status = 0;
};

// Clients posting account creations and heartbeats to the servers in turn, with a short pause between
// requests, and one administrator adding notes through the command line. Every acknowledged account and
// note is remembered.
class Load {
public:
    // `pauseMs` between a client's requests; with 0 the clients post as fast as they are answered.
    Load(const std::vector<int>& ports, const std::string& db, const std::string& dir, const int clients,
         const int pauseMs = 20)
        : ports_(ports), db_(db), dir_(dir), pauseMs_(pauseMs), begin_(Clock::now()) {
        for (int c = 0; c < clients; ++c) {
            threads_.emplace_back([this, c] { play(c); });
        }
        threads_.emplace_back([this] { addNotes(); });
    }
    ~Load() { stop(); }

    double now() const { return std::chrono::duration<double>(Clock::now() - begin_).count(); }

    void stop() {
        running_ = false;
        for (std::thread& thread : threads_) {
            thread.join();
        }
        threads_.clear();
    }

    std::vector<Sample> samples() {
        const std::lock_guard<std::mutex> lock(mutex_);
        return samples_;
    }
    std::vector<std::string> accounts() {
        const std::lock_guard<std::mutex> lock(mutex_);
        return accounts_;
    }
    std::vector<std::string> notes() {
        const std::lock_guard<std::mutex> lock(mutex_);
        return notes_;
    }
    int noteFailures() const { return noteFailures_; }

    // The first acknowledged request that began after `since`, or a negative time.
    double firstAnswerAfter(const double since) {
        const std::lock_guard<std::mutex> lock(mutex_);
        double first = -1;
        for (const Sample& sample : samples_) {
            if (sample.status == 200 && sample.start > since && (first < 0 || sample.end < first)) {
                first = sample.end;
            }
        }
        return first;
    }

private:
    serverkit::Response timed(const int port, const std::string& body) {
        Sample sample;
        sample.start = now();
        const serverkit::Response response = serverkit::post(port, "/user", body, "POST", 60000);
        sample.end = now();
        sample.status = response.status;
        const std::lock_guard<std::mutex> lock(mutex_);
        samples_.push_back(sample);
        return response;
    }

    void play(const int client) {
        for (int turn = 0; running_ && turn < 100000; ++turn) {
            const int port = ports_[static_cast<size_t>(client + turn) % ports_.size()];
            OutputStream create;
            create.writeUTF("google_play");
            const serverkit::Response made = timed(port, request(1, create));
            const auto reply = replyOf(made);
            if (made.status == 200 && reply && reply->cmd == 101) {
                const std::string id = reply->stream().readUTF();
                {
                    const std::lock_guard<std::mutex> lock(mutex_);
                    accounts_.push_back(id);
                }
                OutputStream beat;
                beat.writeUTF(id);
                timed(port, request(3, beat));
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(pauseMs_));
        }
    }

    void addNotes() {
        for (int n = 0; running_ && n < 100000; ++n) {
            const std::string text = "Failover note " + std::to_string(n);
            const serverkit::Outcome outcome = serverkit::run(dir_, {"--db", db_, "note", "add", text});
            int id = 0;
            if (outcome.status == 0 && std::sscanf(outcome.out.c_str(), "added note %d", &id) == 1) {
                const std::lock_guard<std::mutex> lock(mutex_);
                notes_.push_back(std::to_string(id) + "|" + text);
            } else {
                ++noteFailures_;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
    }

    std::vector<int> ports_;
    std::string db_;
    std::string dir_;
    int pauseMs_;
    Clock::time_point begin_;
    std::atomic<bool> running_{true};
    std::atomic<int> noteFailures_{0};
    std::mutex mutex_;
    std::vector<Sample> samples_;
    std::vector<std::string> accounts_;
    std::vector<std::string> notes_;
    std::vector<std::thread> threads_;
};

// A primary streaming synchronously to a standby, two servers naming both, and the load; each test then
// takes the primary away its own way.
class Failover : public ::testing::Test {
protected:
    void SetUp() override {
        const std::string bin = serverkit::Postgres::binaries();
        if (bin.empty()) {
            QUARVEL_SKIP_WITHOUT(
                "PostgreSQL is not installed (Debian's postgresql package, or QUARVEL_PG_BIN)");
        }
        dir = serverkit::scratch(
            "failover-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        std::string why;
        separate = hosts.make(why);
        if (separate) {
            std::printf(
                "failover: primary and standby on test hosts of their own (network namespaces %s, %s)\n",
                hosts.primary.c_str(), hosts.standby.c_str());
            primary = std::make_unique<Database>(bin, hosts.primary, hosts.primaryAddress(), kPgPort);
            standby = std::make_unique<Database>(bin, hosts.standby, hosts.standbyAddress(), kPgPort);
        } else {
            std::printf(
                "failover: no network namespaces here (%s): primary and standby on two loopback ports\n",
                why.c_str());
            primary = std::make_unique<Database>(bin, "", "127.0.0.1", clusterkit::freePort());
            standby = std::make_unique<Database>(bin, "", "127.0.0.1", clusterkit::freePort());
        }
        ASSERT_TRUE(primary->prepare(why) && primary->initPrimary(why) && primary->start(why)) << why;
        serverkit::Postgres::execute(primary->local("postgres"), "CREATE DATABASE quarvel");
        ASSERT_TRUE(standby->prepare(why) && standby->initStandby(*primary, why) && standby->start(why))
            << why;
        // From now on the primary's commits wait for the standby: an acknowledged write is on both.
        serverkit::Postgres::execute(primary->local("postgres"),
                                     "ALTER SYSTEM SET synchronous_standby_names = 'standby'");
        serverkit::Postgres::execute(primary->local("postgres"), "SELECT pg_reload_conf()");
        std::string state;
        for (int i = 0; i < 500 && state != "sync\n"; ++i) {
            state = serverkit::Postgres::execute(
                primary->local("postgres"),
                "SELECT sync_state FROM pg_stat_replication WHERE application_name = 'standby'");
            usleep(10000);
        }
        ASSERT_EQ(state, "sync\n") << standby->log();

        db = "postgresql://postgres@" + primary->hostPort() + "," + standby->hostPort() +
             "/quarvel?target_session_attrs=read-write";
        for (const char* which : {"a", "b"}) {
            std::filesystem::create_directories(dir + "/" + which);
            // Every client comes from one address, as from a balancer.
            servers.push_back(std::make_unique<RunningServer>(
                dir + "/" + which, db, std::vector<std::string>{"--per-address", "0"}));
            ASSERT_GT(servers.back()->user, 0);
            ports.push_back(servers.back()->user);
        }
        std::filesystem::create_directories(dir + "/admin");
    }

    void TearDown() override {
        servers.clear();
        hosts.leave();
    }

    struct Figures {
        double gone = 0;         // primary gone, from the first blow
        double promoting = 0;    // promotion begun
        double promoted = 0;     // pg_ctl promote returned
        double firstAnswer = 0;  // first 200 of a request begun after the primary was gone
        int served = 0;
        int outage = 0;  // answers to requests begun and ended while there was no primary
    };

    // Runs the load, lets `takeAway` end the primary (it returns when it is gone), waits `hold` seconds with
    // no primary, promotes the standby, and checks what every test checks. Times from the first blow.
    Figures failOver(const std::function<void()>& takeAway, const double hold) {
        Figures figures;
        Load load(ports, db, dir + "/admin", 8);
        std::this_thread::sleep_for(std::chrono::milliseconds(1000));
        EXPECT_GT(load.firstAnswerAfter(0), 0) << "no request was served before the primary went";
        const double blow = load.now();
        takeAway();
        const double gone = load.now();
        std::this_thread::sleep_for(std::chrono::duration<double>(hold));
        const double promoting = load.now();
        EXPECT_TRUE(standby->promote()) << standby->log();
        const double promoted = load.now();
        double back = -1;
        for (int i = 0; i < 3000 && back < 0; ++i) {
            back = load.firstAnswerAfter(gone);
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1000));
        load.stop();
        EXPECT_GT(back, 0) << "the servers never served again after the promotion";

        // While there was no primary, every answer was 503, none a 200; and no request ever failed otherwise.
        // A request caught on the vanished machine's connection on a busy host may instead be cut by the
        // front's request deadline: no answer is no acknowledgement either.
        for (const Sample& sample : load.samples()) {
            const bool cutInOutage = sample.status == 0 && sample.start > gone && sample.start < promoting;
            EXPECT_TRUE(sample.status == 200 || sample.status == 503 || cutInOutage)
                << sample.status << " from " << sample.start << " s to " << sample.end << " s";
            if (sample.start > gone && sample.end < promoting) {
                ++figures.outage;
                EXPECT_TRUE(sample.status == 503 || cutInOutage)
                    << sample.status << " answered at " << sample.end << " s with no primary";
            }
            figures.served += sample.status == 200;
        }
        EXPECT_GT(figures.outage, 10) << "too few requests fell in the outage to show anything";

        // Every acknowledged account and note is on the new primary.
        const std::string now = standby->local("quarvel");
        EXPECT_EQ(serverkit::Postgres::execute(now, "SELECT pg_is_in_recovery()"), "f\n");
        const std::vector<std::string> accounts = load.accounts();
        EXPECT_GT(accounts.size(), 20u);
        std::string list;
        for (const std::string& id : accounts) {
            EXPECT_EQ(id.find_first_not_of("0123456789abcdef"), std::string::npos);
            list += (list.empty() ? "" : ",") + std::string("sha256('") + id + "'::bytea)";
        }
        if (!list.empty()) {
            EXPECT_EQ(serverkit::Postgres::execute(
                          now, "SELECT count(*) FROM accounts WHERE digest IN (" + list + ")"),
                      std::to_string(accounts.size()) + "\n")
                << "an acknowledged account was lost";
        }
        const std::vector<std::string> notes = load.notes();
        EXPECT_GT(notes.size(), 3u);
        const std::string stored =
            serverkit::Postgres::execute(now, "SELECT id, text FROM notes ORDER BY id");
        for (const std::string& note : notes) {
            EXPECT_NE(stored.find(note + "\n"), std::string::npos)
                << "an acknowledged note was lost: " << note;
        }
        EXPECT_GT(load.noteFailures(), 0) << "no note was refused while there was no primary";
        for (const auto& server : servers) {
            EXPECT_EQ(serverkit::post(server->user, "/health", "", "GET").status, 200);
            EXPECT_NE(server->log().find("the database is unavailable"), std::string::npos) << server->log();
            EXPECT_NE(server->log().find("the database answers again"), std::string::npos) << server->log();
        }
        figures.gone = gone - blow;
        figures.promoting = promoting - blow;
        figures.promoted = promoted - blow;
        figures.firstAnswer = back - blow;
        std::printf(
            "failover: %s; %d requests answered 200, %d answered 503 with no primary, %zu accounts and "
            "%zu notes kept\n",
            separate ? "test hosts" : "loopback ports", figures.served, figures.outage, accounts.size(),
            notes.size());
        return figures;
    }

    void measureThroughput();

    // Kills the primary's postmaster and waits until its other processes have noticed and ended.
    void killPrimary() const {
        const pid_t postmaster = primary->postmaster();
        ASSERT_GT(postmaster, 0);
        const std::vector<pid_t> children = childrenOf(postmaster);
        ASSERT_EQ(kill(postmaster, SIGKILL), 0);
        for (int i = 0; i < 1000 && std::any_of(children.begin(), children.end(), running); ++i) {
            usleep(10000);
        }
        for (const pid_t child : children) {
            if (running(child)) {
                kill(child, SIGKILL);
            }
        }
    }

    TestHosts hosts;
    bool separate = false;
    std::string dir;
    std::unique_ptr<Database> primary;
    std::unique_ptr<Database> standby;
    std::string db;
    std::vector<std::unique_ptr<RunningServer>> servers;
    std::vector<int> ports;
};

// `make bench` only (QUARVEL_FAILOVER_BENCH_SECONDS): what the pair serves when every commit waits for the
// standby, under writes alone (a creation and a heartbeat per turn), as fast as 64 clients are answered.
void Failover::measureThroughput() {
    const char* const told = std::getenv("QUARVEL_FAILOVER_BENCH_SECONDS");
    const double seconds = told ? std::atof(told) : 0;
    if (seconds <= 0) {
        return;
    }
    Load load(ports, db, dir + "/admin", 64, 0);
    std::this_thread::sleep_for(std::chrono::duration<double>(std::min(seconds, 600.0)));
    load.stop();
    std::vector<double> took;
    long errors = 0;
    for (const Sample& sample : load.samples()) {
        took.push_back((sample.end - sample.start) * 1000);
        errors += sample.status != 200;
    }
    std::sort(took.begin(), took.end());
    if (took.empty()) {
        return;
    }
    const double span = load.now();
    std::printf(
        "failover: synchronous pair, 2 processes, 64 clients, writes only: %.0f req/s, p50 %.2f ms, p99 "
        "%.2f ms, errors %ld\n",
        static_cast<double>(took.size()) / span, took[took.size() / 2], took[took.size() * 99 / 100], errors);
}

TEST_F(Failover, ThePrimaryKilledAndTheStandbyPromotedLosesNoAcknowledgedWrite) {
    measureThroughput();
    // The standby is promoted a second after the primary died, as a watchdog would.
    const Figures f = failOver([this] { killPrimary(); }, 1.0);
    std::printf("failover figures: killed %.3f %.3f %.3f %.3f\n", f.gone, f.promoting, f.promoted,
                f.firstAnswer);
    std::printf(
        "failover: postmaster killed: its processes gone %.3f s, promote at %.3f s (took %.3f s), first 200 "
        "%.3f s after the kill, %.3f s after the promote began\n",
        f.gone, f.promoting, f.promoted - f.promoting, f.firstAnswer, f.firstAnswer - f.promoting);
}

// A machine that goes away answers nothing: no refused connection, no closed one. The servers' connections
// to it must time out by themselves (the TCP limits the store sets: 4 s unacknowledged, 3 s to connect),
// answer 503 meanwhile, and then find the promoted standby. A request caught on a connection to it takes
// both limits before its 503 (7 s); one that then starts takes the connect limit on the vanished host first.
TEST_F(Failover, ThePrimarysMachineVanishingIsAnOutageOfBoundedLengthToo) {
    if (!separate) {
        GTEST_SKIP() << "needs test hosts of their own: a loopback port cannot vanish";
    }
    const Figures f = failOver(
        [this] {
            ASSERT_EQ(shell("ip -n " + hosts.primary + " link set eth0 down"), 0);
            killPrimary();
        },
        15.0);
    std::printf("failover figures: vanished %.3f %.3f %.3f %.3f\n", f.gone, f.promoting, f.promoted,
                f.firstAnswer);
    std::printf(
        "failover: machine vanished: promote at %.3f s, first 200 %.3f s after the cut, %.3f s after the "
        "promote began\n",
        f.promoting, f.firstAnswer, f.firstAnswer - f.promoting);
}

}  // namespace
