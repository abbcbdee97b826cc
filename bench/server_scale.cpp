// The command server past one machine: 1, 2 and 4 quarvel-server processes on one PostgreSQL database
// (a server of its own, started in a temporary folder), and one process on a SQLite file beside them,
// each under the same load: many clients on loopback, each playing sessions back to back as the game
// does (a creation or a log-in, the ad refresh, the note request, then a heartbeat for every 300 s of
// play), a fresh connection per request, client i on process i mod N. It reports requests per second,
// latency percentiles, errors and how throughput grows from 1 to 4 processes.
//
// server_scale [--seconds N] [--clients N] [--server PATH] [--pg-bin DIR]
// (QUARVEL_SCALE_SECONDS sets the default of --seconds, 60.)
#include <curl/curl.h>
#include <pwd.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "LoadClient.h"
#include "data/InputStream.h"
#include "data/OutputStream.h"

namespace {

using Clock = std::chrono::steady_clock;

// An empty pgBin means that none was given; main then searches for an installation, and leaves the
// PostgreSQL runs out if it finds none.
struct Options {
    double seconds = 60;
    int clients = 256;
    std::string server = QUARVEL_SERVER_EXECUTABLE;
    std::string pgBin;
};

using namespace loadclient;

// A PostgreSQL server in a temporary folder, on a Unix socket there only; as the postgres user when run as
// root (initdb refuses root). Commits do not wait for the disk, as with the SQLite file (a crash loses the
// last moments, never the database).
class Postgres {
public:
    // Nothing is started here. start() must have returned true before uri() or createDatabase() is
    // of use, as both rely on the folder that it makes.
    explicit Postgres(const std::string& bin) : bin_(bin) {}
    // The folder goes even after a start that failed halfway, while the server is stopped only if
    // it came up. `-w` waits for the shutdown to end, so the data is not deleted under a running
    // server; `-m fast` does not wait for clients to disconnect. The error code keeps remove_all
    // from throwing out of a destructor.
    ~Postgres() {
        if (running_) {
            run("pg_ctl -D " + dir_ + "/data -m fast -w stop > /dev/null 2>&1");
        }
        if (!dir_.empty()) {
            std::error_code error;
            std::filesystem::remove_all(dir_, error);
        }
    }

    bool start() {
        std::string pattern = (std::filesystem::temp_directory_path() / "quarvel-pg-bench-XXXXXX").string();
        // mkdtemp replaces the X's in the buffer itself, so the real name is known, and copied to
        // dir_, only after the call.
        if (mkdtemp(pattern.data()) == nullptr) {
            return false;
        }
        dir_ = pattern;
        if (geteuid() == 0) {
            const passwd* const owner = getpwnam("postgres");
            // mkdtemp makes the folder accessible to its owner alone. Run as root, it must be
            // handed to the postgres user before initdb, which runs as that user, can write in it.
            if (owner == nullptr || chown(dir_.c_str(), owner->pw_uid, owner->pw_gid) != 0) {
                return false;
            }
            // run() puts this before every later command, so initdb, pg_ctl and psql all run as
            // the same user.
            prefix_ = "runuser -u postgres -- ";
        }
        // `-A trust` asks for no password, which is why uri() carries none. `--no-sync` skips
        // flushing the new files to disk, which a throwaway database does not need.
        if (run("initdb -D " + dir_ + "/data -U postgres -A trust -E UTF8 --no-sync > " + dir_ +
                "/initdb.log 2>&1") != 0) {
            return false;
        }
        // `-w` returns once the server accepts connections, so createDatabase() can follow at
        // once. The empty listen_addresses turns TCP off and `-k` puts the socket into dir_, so
        // neither a port nor another PostgreSQL on the machine gets in the way.
        running_ = run("pg_ctl -D " + dir_ + "/data -l " + dir_ + "/log -w -o \"-k " + dir_ +
                       " -c listen_addresses='' -c synchronous_commit=off -c max_connections=200 -c "
                       "shared_buffers=256MB\" start > /dev/null 2>&1") == 0;
        return running_;
    }

    std::string uri(const std::string& database) const {
        return "postgresql://postgres@/" + database + "?host=" + dir_;
    }

    // The name enters the SQL and the shell command unquoted, so it must be a plain identifier,
    // and in lower case: PostgreSQL folds unquoted names, while uri() asks for the name as it is
    // spelt. psql connects to the `postgres` database because the new one does not exist yet.
    bool createDatabase(const std::string& name) {
        return run("psql -q -h " + dir_ + " -U postgres -d postgres -c 'CREATE DATABASE " + name +
                   "' > /dev/null") == 0;
    }

private:
    // std::system returns a wait status, not an exit code. A command that exits gives its own
    // code, with 127 from the shell for a program it cannot find; one ended by a signal gives -1,
    // so comparing with 0 covers each kind of failure.
    int run(const std::string& command) const {
        const int status = std::system((prefix_ + bin_ + "/" + command).c_str());
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    std::string bin_;
    std::string dir_;
    std::string prefix_;
    bool running_ = false;
};

std::string findPgBin() {
    std::vector<std::string> found;
    std::error_code error;
    // With the error code, a missing folder yields an empty loop instead of an exception, and the
    // function returns an empty string.
    for (const auto& entry : std::filesystem::directory_iterator("/usr/lib/postgresql", error)) {
        if (std::filesystem::exists(entry.path() / "bin" / "initdb")) {
            found.push_back((entry.path() / "bin").string());
        }
    }
    // The order is that of text, and the last path wins: with 15 and 16 installed, the one under
    // 16 is taken.
    std::sort(found.begin(), found.end());
    return found.empty() ? std::string() : found.back();
}

// Bodies that are the same for every client, built once in main; the client threads only read
// them.
struct Requests {
    std::string adRefresh;
    std::string notes;
};

// One run: `processes` servers on `db`, every client playing sessions until the time is up.
Phase runLoad(const Options& options, const std::string& db, const int processes, const Requests& requests) {
    std::vector<Server> servers;
    for (int i = 0; i < processes; ++i) {
        // Every process gets the same `db`, so what is measured is several servers sharing one
        // database. main has filled it with notes before.
        servers.push_back(startServer(options.server, db, "server_scale"));
    }
    // Half the clients are new players (their session starts with a creation), half come back (a log-in
    // with the account made for them before the clock starts).
    std::vector<std::string> ids(static_cast<size_t>(options.clients));
    {
        Client client(false, 0);
        for (int i = 0; i < options.clients; ++i) {
            // The account is made through the process that this client will use under load: with 4
            // processes, client 6 goes to process 2 both here and in its thread.
            const Server& server = servers[static_cast<size_t>(i % processes)];
            std::string reply;
            std::string payload;
            if (!client.post("http://127.0.0.1:" + std::to_string(server.user) + "/user",
                             withString(1, "google_play"), reply) ||
                replyCmd(reply, &payload) != 101) {
                std::fprintf(stderr, "server_scale: creating an account failed\n");
                std::exit(1);
            }
            InputStream in;
            in.open(payload.data(), static_cast<int>(payload.size()));
            ids[static_cast<size_t>(i)] = in.readUTF();
        }
    }
    // Taken after the accounts are made, so the cost of preparing them stays out of the CPU
    // figure.
    double cpuBefore = 0;
    for (const Server& server : servers) {
        cpuBefore += cpuSeconds(server.pid);
    }
    std::atomic<bool> stop{false};
    std::vector<std::vector<double>> latencies(static_cast<size_t>(options.clients));
    std::vector<long> errors(static_cast<size_t>(options.clients), 0);
    std::vector<std::thread> threads;
    const Clock::time_point start = Clock::now();
    for (int i = 0; i < options.clients; ++i) {
        threads.emplace_back([&, i] {
            Client client(false, i);
            std::mt19937 random(static_cast<unsigned>(i) * 7919u + 1u);
            const Server& server = servers[static_cast<size_t>(i % processes)];
            const std::string user = "http://127.0.0.1:" + std::to_string(server.user);
            const std::string ad = "http://127.0.0.1:" + std::to_string(server.ad);
            const std::string& id = ids[static_cast<size_t>(i)];
            // Times one request and files it under this client's own slot, so the threads share no
            // counter. The body arrives ready-made as an argument, so building it is not part of
            // the latency; a wrong answer is counted in both the latencies and the errors.
            const auto timed = [&](const std::string& url, const std::string& text, const int expected) {
                const Clock::time_point before = Clock::now();
                std::string reply;
                const bool right = client.post(url, text, reply) && replyCmd(reply) == expected;
                latencies[static_cast<size_t>(i)].push_back(
                    std::chrono::duration<double, std::milli>(Clock::now() - before).count());
                if (!right) {
                    ++errors[static_cast<size_t>(i)];
                }
            };
            // The flag is looked at before a session and before each heartbeat, not between the
            // first three requests, so a client may send a few more after the time is up. The
            // elapsed time is therefore taken after the joins.
            while (!stop.load(std::memory_order_relaxed)) {
                if (i % 2 == 0) {
                    timed(user + "/user", withString(1, "google_play"), 101);
                } else {
                    timed(user + "/user", withString(2, id), 102);
                }
                timed(ad + "/ad", requests.adRefresh, 101);
                timed(user + "/note", requests.notes, 101);
                // 5 to 25 minutes of play: a heartbeat every 300 s.
                const unsigned beats = 1 + random() % 5;
                for (unsigned b = 0; b < beats && !stop.load(std::memory_order_relaxed); ++b) {
                    // Even clients send their heartbeats with the id made before the clock started
                    // too; the reply to the creation that opens their session is checked for its
                    // command only.
                    timed(user + "/user", withString(3, id), 103);
                }
            }
        });
    }
    std::this_thread::sleep_for(std::chrono::duration<double>(options.seconds));
    stop = true;
    for (std::thread& thread : threads) {
        thread.join();
    }
    Phase phase;
    phase.seconds = std::chrono::duration<double>(Clock::now() - start).count();
    // Summed over all processes while they still run, then reduced by the earlier sum: 0.3 s
    // before and 9.3 s after leave 9 s for the load.
    for (const Server& server : servers) {
        phase.serverCpu += cpuSeconds(server.pid);
    }
    phase.serverCpu -= cpuBefore;
    for (int i = 0; i < options.clients; ++i) {
        const auto& mine = latencies[static_cast<size_t>(i)];
        phase.latencies.insert(phase.latencies.end(), mine.begin(), mine.end());
        phase.errors += errors[static_cast<size_t>(i)];
    }
    phase.requests = static_cast<long>(phase.latencies.size());
    std::sort(phase.latencies.begin(), phase.latencies.end());
    // Stopped before returning, so that the next run has the machine to itself and the caller can
    // remove the database.
    for (const Server& server : servers) {
        stopServer(server);
    }
    return phase;
}

double rate(const Phase& phase) {
    return phase.seconds > 0 ? static_cast<double>(phase.requests) / phase.seconds : 0;
}

// Prints one row of the table whose header main has printed; the column widths must match there.
// The flush shows each row as its run ends, even when the output goes to a pipe.
void report(const char* name, const Phase& phase) {
    std::printf("| %-24s | %8.0f | %8.2f | %8.2f | %6ld | %9.1f |\n", name, rate(phase),
                phase.percentile(0.50), phase.percentile(0.99), phase.errors,
                phase.requests > 0 ? phase.serverCpu * 1e6 / static_cast<double>(phase.requests) : 0.0);
    std::fflush(stdout);
}

Options parse(int argc, char** argv) {
    Options options;
    if (const char* seconds = std::getenv("QUARVEL_SCALE_SECONDS")) {
        options.seconds = std::atof(seconds);
    }
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--seconds" && i + 1 < argc) {
            options.seconds = std::atof(argv[++i]);
        } else if (arg == "--clients" && i + 1 < argc) {
            options.clients = std::atoi(argv[++i]);
        } else if (arg == "--server" && i + 1 < argc) {
            options.server = argv[++i];
        } else if (arg == "--pg-bin" && i + 1 < argc) {
            options.pgBin = argv[++i];
        } else {
            std::fprintf(stderr,
                         "usage: server_scale [--seconds N] [--clients N] [--server PATH] [--pg-bin DIR]\n");
            std::exit(2);
        }
    }
    if (options.seconds <= 0 || options.clients <= 0) {
        std::fprintf(stderr, "server_scale: --seconds and --clients must be positive\n");
        std::exit(2);
    }
    return options;
}

// `db` is a SQLite path or a PostgreSQL URI, passed on unchanged. Each database needs a call of
// its own before runLoad.
void addNotes(const Options& options, const std::string& db) {
    // Thirty notes, so that a note request carries twenty of them.
    for (int i = 0; i < 30; ++i) {
        const std::string text =
            "Note " + std::to_string(i) + ": a short joke of about the length the game shows.";
        int status = 0;
        waitpid(spawn({options.server, "--db", db, "note", "add", text}, -1), &status, 0);
    }
}

}  // namespace

int main(int argc, char** argv) {
    Options options = parse(argc, argv);
    if (options.pgBin.empty()) {
        options.pgBin = findPgBin();
    }
    curl_global_init(CURL_GLOBAL_DEFAULT);
    Requests requests;
    const std::string game = "quarvel";
    requests.adRefresh = withString(1, "google_play", &game);
    requests.notes = [] {
        OutputStream out;
        out.writeInt(10);
        return body(1, out);
    }();

    std::printf(
        "quarvel-server on one database: %d clients on loopback, fresh connections, sessions of a "
        "creation or log-in, the ad refresh, the note request and 1 to 5 heartbeats; %.0f s each\n\n",
        options.clients, options.seconds);
    std::printf("| %-24s | %8s | %8s | %8s | %6s | %9s |\n", "database, processes", "req/s", "p50 ms",
                "p99 ms", "errors", "CPU us/req");
    // Each rule is two characters longer than its column, for the spaces beside the cell: 24 gives
    // 26, 8 gives 10.
    std::printf("|%s|%s|%s|%s|%s|%s|\n", std::string(26, '-').c_str(), std::string(10, '-').c_str(),
                std::string(10, '-').c_str(), std::string(10, '-').c_str(), std::string(8, '-').c_str(),
                std::string(11, '-').c_str());
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("quarvel-server-scale-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    const std::string file = (dir / "server.db").string();
    addNotes(options, file);
    const Phase sqlite = runLoad(options, file, 1, requests);
    report("SQLite, 1 process", sqlite);
    std::filesystem::remove_all(dir);

    // Errors add up over all runs, and the exit code depends on this sum; a missing PostgreSQL
    // does not count as a failure.
    long errors = sqlite.errors;
    if (options.pgBin.empty()) {
        std::printf(
            "\nPostgreSQL is not installed (Debian's postgresql package, or --pg-bin): its runs are left "
            "out\n");
    } else {
        // Lives until the end of this block, so its server is stopped and its folder removed after
        // the last run.
        Postgres pg(options.pgBin);
        if (!pg.start()) {
            std::fprintf(stderr, "server_scale: the PostgreSQL server did not start\n");
            return 1;
        }
        std::vector<double> rates;
        for (const int processes : {1, 2, 4}) {
            // A new database for each count, so that no run starts with the accounts that the one
            // before it created.
            const std::string name = "scale" + std::to_string(processes);
            if (!pg.createDatabase(name)) {
                std::fprintf(stderr, "server_scale: cannot create a database\n");
                return 1;
            }
            addNotes(options, pg.uri(name));
            const Phase phase = runLoad(options, pg.uri(name), processes, requests);
            const std::string title =
                "PostgreSQL, " + std::to_string(processes) + " process" + (processes > 1 ? "es" : "");
            report(title.c_str(), phase);
            rates.push_back(rate(phase));
            errors += phase.errors;
        }
        // The indices follow the list {1, 2, 4} above, so a change there must be made here too.
        // Rates of 1000, 1900 and 3400 print x1.90 and x3.40.
        if (rates[0] > 0) {
            std::printf(
                "\nthroughput against 1 PostgreSQL process: 2 processes x%.2f, 4 processes x%.2f; "
                "1 SQLite process against 1 PostgreSQL process x%.2f\n",
                rates[1] / rates[0], rates[2] / rates[0], rate(sqlite) / rates[0]);
        }
    }
    curl_global_cleanup();
    std::printf("goal: zero errors: %s\n", errors == 0 ? "met" : "NOT MET");
    return errors == 0 ? 0 : 1;
}
