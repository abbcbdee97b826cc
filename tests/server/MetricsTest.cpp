// The metrics port of a serving quarvel-server: a scrape that the Prometheus client library's own parser
// reads, whose numbers are the requests that were made, the store's failures, reconnections and
// connections in use, the accounts and notes; and a port that only the address it was told reaches.
#include <arpa/inet.h>
#include <libpq-fe.h>
#include <netinet/in.h>
#include <sqlite3.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "ServerKit.h"

using serverkit::post;
using serverkit::replyOf;
using serverkit::request;
using serverkit::RunningServer;

namespace {

// Debian's python3-prometheus-client is Debian's own Python's: another python3 earlier on the PATH would
// not have it.
constexpr const char* kPython = "/usr/bin/python3";

// Prints every family's type and every sample as "name{label=value,...} value", labels sorted; exit 77
// when the library is missing, 1 (and the parser's complaint) when the text does not parse.
constexpr const char* kParser = R"(import sys
try:
    from prometheus_client.parser import text_string_to_metric_families
except ImportError:
    sys.exit(77)
for family in text_string_to_metric_families(open(sys.argv[1]).read()):
    print("type", family.name, family.type)
    for sample in family.samples:
        labels = ",".join("%s=%s" % item for item in sorted(sample.labels.items()))
        print("sample", "%s{%s}" % (sample.name, labels), repr(float(sample.value)))
)";

// A scrape as the parser read it.
struct Scrape {
    std::map<std::string, std::string> types;
    std::map<std::string, double> samples;

    // The sample's value; a failure, and -1, when there is none.
    double at(const std::string& key) const {
        const auto found = samples.find(key);
        if (found == samples.end()) {
            ADD_FAILURE() << "no sample " << key;
            return -1;
        }
        return found->second;
    }
    // The sum of every sample of `name`.
    double total(const std::string& name) const {
        double sum = 0;
        for (const auto& [key, value] : samples) {
            if (key.rfind(name + "{", 0) == 0) {
                sum += value;
            }
        }
        return sum;
    }
};

// GET /metrics on `port`, read by the parser; nothing (and `why`) when the parser is not installed. A text
// that does not parse fails the test.
std::optional<Scrape> scrape(const std::string& dir, const int port, std::string& why) {
    const serverkit::Response response = post(port, "/metrics", "", "GET");
    EXPECT_EQ(response.status, 200);
    std::ofstream(dir + "/parse.py") << kParser;
    std::ofstream(dir + "/scrape.txt", std::ios::binary) << response.body;
    const std::string command =
        std::string(kPython) + " " + dir + "/parse.py " + dir + "/scrape.txt > " + dir + "/parsed.txt 2>&1";
    const int status = std::system(command.c_str());
    const int code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    if (code == 77 || code == 127 || !std::filesystem::exists(kPython)) {
        why = "the Prometheus text parser (Debian's python3-prometheus-client, for /usr/bin/python3)";
        return std::nullopt;
    }
    const std::string parsed = serverkit::readAll(dir + "/parsed.txt");
    EXPECT_EQ(code, 0) << parsed << "\nin\n" << response.body;
    Scrape out;
    std::istringstream lines(parsed);
    for (std::string kind, name, value; lines >> kind >> name >> value;) {
        if (kind == "type") {
            out.types[name] = value;
        } else {
            out.samples[name] = std::stod(value);
        }
    }
    return out;
}

#define SCRAPE_OR_SKIP(var, dir, port)                                       \
    std::string var##Why;                                                    \
    const std::optional<Scrape> var##Read = scrape((dir), (port), var##Why); \
    if (!var##Read) {                                                        \
        QUARVEL_SKIP_WITHOUT(var##Why);                                      \
    }                                                                        \
    const Scrape& var = *var##Read

// The value of one sample in the text, read without the parser, for the polls; -1 when it is not there.
double sampleIn(const std::string& text, const std::string& line) {
    const size_t at = text.find("\n" + line + " ");
    return at == std::string::npos ? -1 : std::stod(text.substr(at + line.size() + 2));
}

std::string createAccount(const RunningServer& server, long* status = nullptr) {
    OutputStream out;
    out.writeUTF("google_play");
    const serverkit::Response response = post(server.user, "/user", request(1, out));
    if (status) {
        *status = response.status;
    }
    const auto reply = replyOf(response);
    return reply && reply->cmd == 101 ? reply->stream().readUTF() : std::string();
}

// Whether a TCP connection to `address` `port` is taken.
bool reaches(const std::string& address, const int port) {
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in to = {};
    to.sin_family = AF_INET;
    to.sin_port = htons(static_cast<uint16_t>(port));
    const bool taken = fd >= 0 && inet_pton(AF_INET, address.c_str(), &to.sin_addr) == 1 &&
                       connect(fd, reinterpret_cast<sockaddr*>(&to), sizeof to) == 0;
    if (fd >= 0) {
        close(fd);
    }
    return taken;
}

class MetricsOn : public ::testing::TestWithParam<const char*> {
protected:
    std::string prepare(const std::string& name) {
        const std::string dir = serverkit::scratch("metrics-" + name + "-" + GetParam());
        db = serverkit::freshDatabase(GetParam(), dir, name);
        return dir;
    }
    bool sqlite() const { return std::string(GetParam()) == "sqlite"; }

    std::string db;
};

TEST_P(MetricsOn, AScrapeParsesAndCountsEachRequestByWhatItAskedAndItsStatus) {
    const std::string dir = prepare("count");
    SERVERKIT_SKIP_WITHOUT(db);
    for (const char* text : {"first", "second", "gone"}) {
        ASSERT_EQ(serverkit::run(dir, {"--db", db, "note", "add", text}).status, 0);
    }
    // A removed note is not counted.
    ASSERT_EQ(serverkit::run(dir, {"--db", db, "note", "remove", "13"}).status, 0);
    RunningServer server(dir, db, {"--metrics-port", "0"});
    ASSERT_GT(server.metrics, 0);
    const std::string id = createAccount(server);
    createAccount(server);
    createAccount(server);
    OutputStream login;
    login.writeUTF(id);
    OutputStream stranger;
    stranger.writeUTF(std::string(32, 'f'));
    OutputStream beat;
    beat.writeUTF(id);
    OutputStream notes;
    notes.writeInt(10);
    OutputStream ad;
    ad.writeUTF("google_play");
    ad.writeUTF("quarvel");
    struct Sent {
        int port;
        const char* path;
        std::string body;
        long status;
    };
    const Sent sent[] = {
        {server.user, "/user", request(2, login), 200},
        {server.user, "/user", request(2, login), 200},
        {server.user, "/user", request(2, stranger), 404},
        {server.user, "/user", request(3, beat), 200},
        {server.user, "/note", request(1, notes), 200},
        {server.ad, "/ad", request(1, ad), 200},
        {server.ad, "/rate", request(1), 200},
        {server.ad, "/share", request(1), 200},
        {server.user, "/user", "!!", 400},
        {server.user, "/nowhere", request(1), 404},
    };
    for (const Sent& s : sent) {
        EXPECT_EQ(post(s.port, s.path, s.body).status, s.status) << s.path;
    }
    EXPECT_EQ(post(server.ad, "/health", "", "GET").status, 200);

    SCRAPE_OR_SKIP(metrics, dir, server.metrics);
    struct Expected {
        const char* command;
        const char* status;
        double count;
    };
    const Expected expected[] = {
        {"create", "200", 3}, {"log_in", "200", 2},     {"log_in", "404", 1}, {"heartbeat", "200", 1},
        {"notes", "200", 1},  {"ad_refresh", "200", 1}, {"rate", "200", 1},   {"share", "200", 1},
        {"other", "400", 1},  {"other", "404", 1},      {"health", "200", 1},
    };
    double all = 0;
    std::map<std::string, double> perCommand;
    for (const Expected& e : expected) {
        SCOPED_TRACE(std::string(e.command) + " " + e.status);
        EXPECT_EQ(metrics.at(std::string("quarvel_requests_total{command=") + e.command +
                             ",status=" + e.status + "}"),
                  e.count);
        all += e.count;
        perCommand[e.command] += e.count;
    }
    // Nothing else was counted: not the scrape, not a series of its own for any other status.
    EXPECT_EQ(metrics.total("quarvel_requests_total"), all);
    for (const auto& [command, count] : perCommand) {
        SCOPED_TRACE(command);
        const std::string labels = "command=" + command;
        EXPECT_EQ(metrics.at("quarvel_request_duration_seconds_count{" + labels + "}"), count);
        EXPECT_EQ(metrics.at("quarvel_request_duration_seconds_bucket{" + labels + ",le=+Inf}"), count);
        EXPECT_GT(metrics.at("quarvel_request_duration_seconds_sum{" + labels + "}"), 0);
        // Each bucket holds at least the ones below it, and the 10 s bucket every request.
        double below = 0;
        for (const char* le : {"0.0005", "0.001", "0.0025", "0.005", "0.01", "0.025", "0.05", "0.1", "0.25",
                               "0.5", "1", "2.5", "5", "10"}) {
            const double bucket =
                metrics.at("quarvel_request_duration_seconds_bucket{" + labels + ",le=" + le + "}");
            EXPECT_GE(bucket, below) << le;
            below = bucket;
        }
        EXPECT_EQ(below, count);
    }
    EXPECT_EQ(metrics.types.at("quarvel_requests"), "counter");
    EXPECT_EQ(metrics.types.at("quarvel_request_duration_seconds"), "histogram");
    EXPECT_EQ(metrics.types.at("quarvel_accounts"), "gauge");
    EXPECT_EQ(metrics.at("quarvel_accounts{}"), 3);
    EXPECT_EQ(metrics.at("quarvel_notes{}"), 2);
    EXPECT_EQ(metrics.at("quarvel_database_connections{}"), sqlite() ? 5 : 8);
    EXPECT_EQ(metrics.at("quarvel_database_connections_in_use{}"), 0);
    EXPECT_EQ(metrics.at("quarvel_database_reconnects_total{}"), 0);
    EXPECT_EQ(metrics.at("quarvel_database_errors_total{kind=failed}"), 0);
    EXPECT_EQ(metrics.at("quarvel_database_errors_total{kind=unavailable}"), 0);
    EXPECT_EQ(metrics.total("quarvel_build_info"), 1);

    // The tables are counted once a minute at most, however often a scraper asks.
    createAccount(server);
    ASSERT_EQ(serverkit::run(dir, {"--db", db, "note", "add", "third"}).status, 0);
    SCRAPE_OR_SKIP(again, dir, server.metrics);
    EXPECT_EQ(again.at("quarvel_accounts{}"), 3);
    EXPECT_EQ(again.at("quarvel_notes{}"), 2);
    EXPECT_EQ(again.at("quarvel_requests_total{command=create,status=200}"), 4);
}

TEST_P(MetricsOn, AConnectionARequestHoldsIsInUseUntilTheRequestIsAnswered) {
    const std::string dir = prepare("in-use");
    SERVERKIT_SKIP_WITHOUT(db);
    RunningServer server(dir, db, {"--metrics-port", "0"});
    // The first scrape counts the tables, which the lock below would hold up.
    ASSERT_EQ(
        sampleIn(post(server.metrics, "/metrics", "", "GET").body, "quarvel_database_connections_in_use"), 0);
    // Another hand holds the accounts table, so that a creation waits for it with a connection of the
    // server's (the SQLite writer waits up to 5 s for its lock).
    sqlite3* file = nullptr;
    PGconn* pg = nullptr;
    if (sqlite()) {
        ASSERT_EQ(sqlite3_open(db.c_str(), &file), SQLITE_OK);
        ASSERT_EQ(sqlite3_exec(file, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    } else {
        pg = PQconnectdb(db.c_str());
        ASSERT_EQ(PQstatus(pg), CONNECTION_OK);
        PQclear(PQexec(pg, "BEGIN"));
        PQclear(PQexec(pg, "LOCK TABLE accounts IN ACCESS EXCLUSIVE MODE"));
    }
    long status = 0;
    std::thread waiting([&] { createAccount(server, &status); });
    double inUse = -1;
    for (int i = 0; i < 300 && inUse < 1; ++i) {
        usleep(10000);
        inUse =
            sampleIn(post(server.metrics, "/metrics", "", "GET").body, "quarvel_database_connections_in_use");
    }
    EXPECT_EQ(inUse, 1);
    if (sqlite()) {
        sqlite3_exec(file, "COMMIT", nullptr, nullptr, nullptr);
        sqlite3_close(file);
    } else {
        PQclear(PQexec(pg, "COMMIT"));
        PQfinish(pg);
    }
    waiting.join();
    EXPECT_EQ(status, 200);
    EXPECT_EQ(
        sampleIn(post(server.metrics, "/metrics", "", "GET").body, "quarvel_database_connections_in_use"), 0);
}

TEST_P(MetricsOn, RequestsTheDatabaseCouldNotServeAreCountedAndReconnectionsToo) {
    const std::string dir = prepare("errors");
    SERVERKIT_SKIP_WITHOUT(db);
    RunningServer server(dir, db, {"--metrics-port", "0"});
    ASSERT_EQ(createAccount(server).size(), 32u);
    long status = 0;
    if (sqlite()) {
        // A file gone: every write after it refused.
        std::filesystem::remove(db);
    } else {
        // The database stopped: no connection to be had.
        ASSERT_TRUE(serverkit::Postgres::get()->stop());
    }
    for (int i = 0; i < 2; ++i) {
        createAccount(server, &status);
        EXPECT_EQ(status, 503);
    }
    if (!sqlite()) {
        // Started again: the server connects again by itself, as many times as the pool has connections
        // that the stop dropped.
        ASSERT_TRUE(serverkit::Postgres::get()->start());
        for (int i = 0; i < 8; ++i) {
            createAccount(server, &status);
            EXPECT_EQ(status, 200);
        }
    }
    SCRAPE_OR_SKIP(metrics, dir, server.metrics);
    EXPECT_EQ(metrics.at("quarvel_database_errors_total{kind=unavailable}"), 2);
    EXPECT_EQ(metrics.at("quarvel_database_errors_total{kind=failed}"), 0);
    EXPECT_EQ(metrics.at("quarvel_requests_total{command=create,status=503}"), 2);
    if (sqlite()) {
        EXPECT_EQ(metrics.at("quarvel_database_reconnects_total{}"), 0);
    } else {
        EXPECT_GE(metrics.at("quarvel_database_reconnects_total{}"), 1);
    }
}

INSTANTIATE_TEST_SUITE_P(Backends, MetricsOn, ::testing::ValuesIn(serverkit::kBackends),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                             return std::string(info.param);
                         });

TEST(MetricsPort, AnswersOnlyMetricsOnlyOnTheAddressItWasToldAndNotOnTheGamePorts) {
    const std::string dir = serverkit::scratch("metrics-port");
    const std::string db = dir + "/server.db";
    {
        RunningServer server(dir, db, {"--metrics-port", "0"});
        ASSERT_GT(server.metrics, 0);
        EXPECT_EQ(server.metricsHost, "127.0.0.1");
        for (const int port : {server.ad, server.user}) {
            EXPECT_EQ(post(port, "/metrics", "", "GET").status, 404);
        }
        EXPECT_EQ(post(server.metrics, "/metrics", "", "GET").status, 200);
        EXPECT_EQ(post(server.metrics, "/health", "", "GET").status, 404);
        EXPECT_EQ(post(server.metrics, "/metrics", "x").status, 405);
        // Bound to 127.0.0.1 alone: another address of this very machine is refused.
        EXPECT_TRUE(reaches("127.0.0.1", server.metrics));
        EXPECT_FALSE(reaches("127.0.0.2", server.metrics));
    }
    {
        // Told by the configuration file, as the service is.
        std::ofstream(dir + "/metrics.conf") << "metrics-port = 0\nmetrics-host = 127.0.0.2\n";
        RunningServer server(dir, db, {"--config", dir + "/metrics.conf"});
        ASSERT_GT(server.metrics, 0);
        EXPECT_EQ(server.metricsHost, "127.0.0.2");
        EXPECT_TRUE(reaches("127.0.0.2", server.metrics));
        EXPECT_FALSE(reaches("127.0.0.1", server.metrics));
    }
    // Without --metrics-port there is no metrics port at all.
    RunningServer plain(dir, db);
    EXPECT_EQ(plain.metrics, 0);
    EXPECT_EQ(plain.log().find("metrics="), std::string::npos) << plain.log();
}

}  // namespace
