// The command server past one machine: 1, 2 and 4 quarvel-server processes on one PostgreSQL database
// (a server of its own, started in a temporary folder), and one process on a SQLite file beside them,
// each under the same load: many clients on loopback, each playing sessions back to back as the game
// does (a creation or a log-in, the ad refresh, the note request, then a heartbeat for every 300 s of
// play), a fresh connection per request, client i on process i mod N. It reports requests per second,
// latency percentiles, errors and how throughput grows from 1 to 4 processes.
//
// Each part runs on cores of its own, as if on machines of its own: the clients, the database, and each
// server process, so that a row with more processes measures what they add rather than the fight of more
// threads for the same cores. The clients and the database keep their cores in every row; process k has
// the same cores in every row it is in. Each row says which cores each part had, and how busy each part
// kept its own. Where there are too few cores for that, it says which parts shared which.
//
// server_scale [--seconds N] [--clients N] [--server PATH] [--pg-bin DIR] [--cores LIST] [--processes LIST]
// (QUARVEL_SCALE_SECONDS sets the default of --seconds, 60; --cores, default every core this process may
// use, e.g. 2-13; --processes, the PostgreSQL rows in their order, default 1,2,4.)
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
#include <map>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "LoadClient.h"
#include "data/InputStream.h"
#include "data/OutputStream.h"

namespace {

using Clock = std::chrono::steady_clock;

using namespace loadclient;

// The most processes a row has.
constexpr int kMostProcesses = 4;

struct Options {
    double seconds = 60;
    int clients = 256;
    std::string server = QUARVEL_SERVER_EXECUTABLE;
    std::string pgBin;
    Cores cores;
    // The PostgreSQL rows, by their number of processes, in this order.
    std::vector<int> processes = {1, 2, 4};
};

// Which cores each part has, the same for every row: the clients', the database's, and those of each
// server process that a row may start.
struct Layout {
    Cores clients;
    Cores database;
    std::vector<Cores> servers;
    // Which parts share cores, when there are too few for each to have its own; empty when none do.
    std::string shared;
};

// The parts' shares of the cores, from what each cost per request when every part had cores of its own
// (on 15 cores: a server process 55 us, the database 40 to 45, the clients 65 to 80): four processes that
// keep one core each busy need about 3 cores of database and 5 of clients. So each server process has one
// core in 15, the database 3 in 11 of the rest, the clients what is left.
Layout layOut(const Cores& all) {
    Layout layout;
    const int n = static_cast<int>(all.size());
    const auto take = [&](int& next, const int count) {
        Cores cores(all.begin() + next, all.begin() + next + count);
        next += count;
        return cores;
    };
    int next = 0;
    if (n >= kMostProcesses + 2) {
        const int perServer = std::max(1, n / 15);
        const int rest = n - perServer * kMostProcesses;
        const int database = std::clamp((rest * 3 + 5) / 11, 1, rest - 1);
        for (int i = 0; i < kMostProcesses; ++i) {
            layout.servers.push_back(take(next, perServer));
        }
        layout.database = take(next, database);
        layout.clients = take(next, n - next);
        return layout;
    }
    if (n <= 1) {
        // One core (or none known): nothing to pin.
        layout.servers.assign(kMostProcesses, all);
        layout.database = all;
        layout.clients = all;
        layout.shared =
            "only " + std::to_string(n) + " core: the clients, the database and the servers all share it";
        return layout;
    }
    // The clients one core, the database one when there are three or more, the servers what is left, in
    // turns.
    layout.clients = take(next, 1);
    layout.database = n >= 3 ? take(next, 1) : Cores{all[1]};
    const Cores left(all.begin() + next, all.end());
    for (int i = 0; i < kMostProcesses; ++i) {
        layout.servers.push_back({left[static_cast<size_t>(i) % left.size()]});
    }
    layout.shared = "only " + std::to_string(n) + " cores: the clients have core " +
                    coresText(layout.clients) + ", the database core " + coresText(layout.database) +
                    (n >= 3 ? "" : " (shared with the servers)") + ", the servers take turns on " +
                    coresText(left) +
                    " (more processes than cores share them; the ratios then say little of the design)";
    return layout;
}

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

    // On `cores`: the server's processes, started from the postmaster, keep them.
    bool start(const Cores& cores) {
        std::string pattern = (std::filesystem::temp_directory_path() / "quarvel-pg-bench-XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr) {
            return false;
        }
        dir_ = pattern;
        if (geteuid() == 0) {
            const passwd* const owner = getpwnam("postgres");
            if (owner == nullptr || chown(dir_.c_str(), owner->pw_uid, owner->pw_gid) != 0) {
                return false;
            }
            prefix_ = "runuser -u postgres -- ";
        }
        if (run("initdb -D " + dir_ + "/data -U postgres -A trust -E UTF8 --no-sync > " + dir_ +
                "/initdb.log 2>&1") != 0) {
            return false;
        }
        onCores(cores, [&] {
            running_ = run("pg_ctl -D " + dir_ + "/data -l " + dir_ + "/log -w -o \"-k " + dir_ +
                           " -c listen_addresses='' -c synchronous_commit=off -c max_connections=200 -c "
                           "shared_buffers=256MB\" start > /dev/null 2>&1") == 0;
        });
        return running_;
    }

    // The postmaster's process id, from its pid file; -1 when it is not running.
    pid_t postmaster() const {
        std::FILE* const file = std::fopen((dir_ + "/data/postmaster.pid").c_str(), "r");
        int pid = -1;
        if (file != nullptr) {
            if (std::fscanf(file, "%d", &pid) != 1) {
                pid = -1;
            }
            std::fclose(file);
        }
        return pid;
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

// The processes of the database: `parent` (the postmaster) and each process whose parent it is (its
// backends); none for none.
std::vector<pid_t> family(const pid_t parent) {
    std::vector<pid_t> pids;
    if (parent <= 0) {
        return pids;
    }
    pids.push_back(parent);
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator("/proc", error)) {
        const std::string name = entry.path().filename().string();
        if (name.empty() || name.find_first_not_of("0123456789") != std::string::npos) {
            continue;
        }
        std::FILE* const file = std::fopen((entry.path() / "stat").c_str(), "r");
        if (file == nullptr) {
            continue;
        }
        char text[1024] = {};
        const size_t n = std::fread(text, 1, sizeof text - 1, file);
        std::fclose(file);
        const char* const after = n > 0 ? std::strrchr(text, ')') : nullptr;
        int ppid = 0;
        if (after != nullptr && std::sscanf(after + 2, "%*c %d", &ppid) == 1 && ppid == parent) {
            pids.push_back(static_cast<pid_t>(std::stoi(name)));
        }
    }
    return pids;
}

// Seconds the threads of some processes have run so far, by thread id, from the scheduler's own account
// (/proc/PID/task/TID/schedstat), so that two looks can be told apart; threads that end between them are
// not counted.
std::map<pid_t, double> ran(const std::vector<pid_t>& pids) {
    std::map<pid_t, double> threads;
    for (const pid_t pid : pids) {
        std::error_code error;
        for (const auto& entry :
             std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/task", error)) {
            std::FILE* const file = std::fopen((entry.path() / "schedstat").c_str(), "r");
            unsigned long long nanoseconds = 0;
            if (file != nullptr) {
                if (std::fscanf(file, "%llu", &nanoseconds) == 1) {
                    threads[static_cast<pid_t>(std::stoi(entry.path().filename().string()))] =
                        static_cast<double>(nanoseconds) / 1e9;
                }
                std::fclose(file);
            }
        }
    }
    return threads;
}

// What the threads ran between two looks; one that is new at the second counts whole.
double between(const std::map<pid_t, double>& before, const std::map<pid_t, double>& after) {
    double seconds = 0;
    for (const auto& [tid, now] : after) {
        const auto then = before.find(tid);
        seconds += now - (then == before.end() ? 0 : then->second);
    }
    return seconds;
}

// Seconds each core has been busy so far, whoever kept it so (user, system and interrupt time; not idle
// or waiting for the disk), from /proc/stat.
std::map<int, double> coresBusy() {
    std::map<int, double> busy;
    std::FILE* const file = std::fopen("/proc/stat", "r");
    if (file == nullptr) {
        return busy;
    }
    const double tick = static_cast<double>(sysconf(_SC_CLK_TCK));
    char line[512];
    while (std::fgets(line, sizeof line, file) != nullptr) {
        int cpu = -1;
        unsigned long long user = 0, nice = 0, system = 0, idle = 0, iowait = 0, irq = 0, softirq = 0,
                           steal = 0;
        if (std::sscanf(line, "cpu%d %llu %llu %llu %llu %llu %llu %llu %llu", &cpu, &user, &nice, &system,
                        &idle, &iowait, &irq, &softirq, &steal) == 9) {
            busy[cpu] = static_cast<double>(user + nice + system + irq + softirq + steal) / tick;
        }
    }
    std::fclose(file);
    return busy;
}

// How busy the cores were between two looks, in core-seconds.
double coresBusyBetween(const Cores& cores, const std::map<int, double>& before,
                        const std::map<int, double>& after) {
    double seconds = 0;
    for (const int cpu : cores) {
        const auto then = before.find(cpu);
        const auto now = after.find(cpu);
        if (then != before.end() && now != after.end()) {
            seconds += now->second - then->second;
        }
    }
    return seconds;
}

// What one row measured, beyond the load's phase: what the servers, the database and the clients had of
// the cores.
struct Row {
    Phase phase;
    // Seconds each part's threads ran, and how busy each part's cores were (core-seconds, anyone's work).
    double serversRan = 0;
    double databaseRan = 0;
    double clientsRan = 0;
    double serverCoresBusy = 0;
    double databaseCoresBusy = 0;
    double clientCoresBusy = 0;
    // The seconds over which they were measured.
    double window = 0;
    // Cores each part had.
    std::vector<Cores> servers;
    Cores database;
    Cores clients;
};

// One run: `processes` servers on `db`, every client playing sessions until the time is up. The database
// is the postmaster's family (none for SQLite, whose work is the server's own).
Row runLoad(const Options& options, const std::string& db, const int processes, const Requests& requests,
            const std::vector<Cores>& serverCores, const Cores& databaseCores, const Cores& clientCores,
            const pid_t postmaster) {
    Row row;
    row.clients = clientCores;
    row.database = databaseCores;
    std::vector<Server> servers;
    for (int i = 0; i < processes; ++i) {
        row.servers.push_back(serverCores[static_cast<size_t>(i)]);
        servers.push_back(startServer(options.server, db, "server_scale", row.servers.back()));
    }
    // Half the clients are new players (their session starts with a creation), half come back (a log-in
    // with the account made for them before the clock starts).
    std::vector<std::string> ids(static_cast<size_t>(options.clients));
    {
        Client client(false, 0);
        for (int i = 0; i < options.clients; ++i) {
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
    std::vector<pid_t> serverPids;
    for (const Server& server : servers) {
        serverPids.push_back(server.pid);
    }
    const std::vector<pid_t> databasePids = family(postmaster);
    const auto serversBefore = ran(serverPids);
    const auto databaseBefore = ran(databasePids);
    const auto clientsBefore = ran({getpid()});
    const auto coresBefore = coresBusy();
    std::atomic<bool> stop{false};
    std::vector<std::vector<double>> latencies(static_cast<size_t>(options.clients));
    std::vector<long> errors(static_cast<size_t>(options.clients), 0);
    std::vector<std::thread> threads;
    const Clock::time_point start = Clock::now();
    // The clients' threads take the clients' cores from the thread that starts them.
    onCores(clientCores, [&] {
        for (int i = 0; i < options.clients; ++i) {
            threads.emplace_back([&, i] {
                Client client(false, i);
                std::mt19937 random(static_cast<unsigned>(i) * 7919u + 1u);
                const Server& server = servers[static_cast<size_t>(i % processes)];
                const std::string user = "http://127.0.0.1:" + std::to_string(server.user);
                const std::string ad = "http://127.0.0.1:" + std::to_string(server.ad);
                const std::string& id = ids[static_cast<size_t>(i)];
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
                        timed(user + "/user", withString(3, id), 103);
                    }
                }
            });
        }
    });
    std::this_thread::sleep_for(std::chrono::duration<double>(options.seconds));
    // While every thread is still there to be read: the clients', the servers', the database's backends.
    row.serversRan = between(serversBefore, ran(serverPids));
    row.databaseRan = between(databaseBefore, ran(family(postmaster)));
    row.clientsRan = between(clientsBefore, ran({getpid()}));
    const auto coresAfter = coresBusy();
    row.window = std::chrono::duration<double>(Clock::now() - start).count();
    Cores serverCoreSet;
    for (const Cores& cores : row.servers) {
        serverCoreSet.insert(serverCoreSet.end(), cores.begin(), cores.end());
    }
    std::sort(serverCoreSet.begin(), serverCoreSet.end());
    serverCoreSet.erase(std::unique(serverCoreSet.begin(), serverCoreSet.end()), serverCoreSet.end());
    row.serverCoresBusy = coresBusyBetween(serverCoreSet, coresBefore, coresAfter);
    row.databaseCoresBusy = coresBusyBetween(databaseCores, coresBefore, coresAfter);
    row.clientCoresBusy = coresBusyBetween(clientCores, coresBefore, coresAfter);
    stop = true;
    for (std::thread& thread : threads) {
        thread.join();
    }
    Phase& phase = row.phase;
    phase.seconds = std::chrono::duration<double>(Clock::now() - start).count();
    phase.serverCpu = row.serversRan;
    for (int i = 0; i < options.clients; ++i) {
        const auto& mine = latencies[static_cast<size_t>(i)];
        phase.latencies.insert(phase.latencies.end(), mine.begin(), mine.end());
        phase.errors += errors[static_cast<size_t>(i)];
    }
    phase.requests = static_cast<long>(phase.latencies.size());
    std::sort(phase.latencies.begin(), phase.latencies.end());
    for (const Server& server : servers) {
        stopServer(server);
    }
    return row;
}

double rate(const Phase& phase) {
    return phase.seconds > 0 ? static_cast<double>(phase.requests) / phase.seconds : 0;
}

// Each process's cores, "0-1 / 2-3".
std::string serversText(const std::vector<Cores>& servers) {
    std::string text;
    for (const Cores& cores : servers) {
        text += (text.empty() ? "" : " / ") + coresText(cores);
    }
    return text;
}

// How much of its cores' time a part used, in per cent.
double busy(const double cpu, const Cores& cores, const double seconds) {
    return cores.empty() || seconds <= 0 ? 0 : 100 * cpu / (static_cast<double>(cores.size()) * seconds);
}

void header() {
    std::printf("| %-23s | %-15s | %-8s | %-8s | %7s | %6s | %6s | %6s | %-15s | %-15s | %-15s |\n",
                "database, processes", "server cores", "db cores", "clients", "req/s", "p50 ms", "p99 ms",
                "errors", "CPU us/req s/d/c", "busy % s/d/c", "others % s/d/c");
    std::printf("|%s|%s|%s|%s|%s|%s|%s|%s|%s|%s|%s|\n", std::string(25, '-').c_str(),
                std::string(17, '-').c_str(), std::string(10, '-').c_str(), std::string(10, '-').c_str(),
                std::string(9, '-').c_str(), std::string(8, '-').c_str(), std::string(8, '-').c_str(),
                std::string(8, '-').c_str(), std::string(17, '-').c_str(), std::string(17, '-').c_str(),
                std::string(17, '-').c_str());
}

void report(const char* name, const Row& row) {
    const Phase& phase = row.phase;
    const double requests = static_cast<double>(std::max<long>(1, phase.requests));
    Cores serverCores;
    for (const Cores& cores : row.servers) {
        serverCores.insert(serverCores.end(), cores.begin(), cores.end());
    }
    std::sort(serverCores.begin(), serverCores.end());
    serverCores.erase(std::unique(serverCores.begin(), serverCores.end()), serverCores.end());
    char cpu[64] = {};
    std::snprintf(cpu, sizeof cpu, "%.0f / %.0f / %.0f", row.serversRan * 1e6 / requests,
                  row.databaseRan * 1e6 / requests, row.clientsRan * 1e6 / requests);
    const double servers = busy(row.serversRan, serverCores, row.window);
    const double database = busy(row.databaseRan, row.database, row.window);
    const double clients = busy(row.clientsRan, row.clients, row.window);
    char load[64] = {};
    std::snprintf(load, sizeof load, "%.0f / %.0f / %.0f", servers, database, clients);
    // What else kept the part's cores busy: anyone else's processes, and the kernel's interrupt work.
    char others[64] = {};
    std::snprintf(others, sizeof others, "%.0f / %.0f / %.0f",
                  std::max(0.0, busy(row.serverCoresBusy, serverCores, row.window) - servers),
                  row.database.empty()
                      ? 0.0
                      : std::max(0.0, busy(row.databaseCoresBusy, row.database, row.window) - database),
                  std::max(0.0, busy(row.clientCoresBusy, row.clients, row.window) - clients));
    std::printf("| %-23s | %-15s | %-8s | %-8s | %7.0f | %6.2f | %6.2f | %6ld | %-15s | %-15s | %-15s |\n",
                name, serversText(row.servers).c_str(),
                row.database.empty() ? "(own)" : coresText(row.database).c_str(),
                coresText(row.clients).c_str(), rate(phase), phase.percentile(0.50), phase.percentile(0.99),
                phase.errors, cpu, load, others);
    std::fflush(stdout);
}

std::string loadAverage() {
    std::FILE* const file = std::fopen("/proc/loadavg", "r");
    double one = 0;
    double five = 0;
    double fifteen = 0;
    const bool read = file != nullptr && std::fscanf(file, "%lf %lf %lf", &one, &five, &fifteen) == 3;
    if (file != nullptr) {
        std::fclose(file);
    }
    char text[64] = {};
    std::snprintf(text, sizeof text, "%.1f %.1f %.1f", one, five, fifteen);
    return read ? text : "unknown";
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
        } else if (arg == "--processes" && i + 1 < argc) {
            const std::optional<Cores> counts = parseCores(argv[++i]);
            options.processes = counts ? *counts : std::vector<int>{};
            if (options.processes.empty() ||
                std::any_of(options.processes.begin(), options.processes.end(),
                            [](const int n) { return n < 1 || n > kMostProcesses; })) {
                std::fprintf(stderr, "server_scale: --processes takes numbers from 1 to %d, e.g. 1,2,4\n",
                             kMostProcesses);
                std::exit(2);
            }
        } else if (arg == "--cores" && i + 1 < argc) {
            const std::optional<Cores> cores = parseCores(argv[++i]);
            if (!cores) {
                std::fprintf(stderr, "server_scale: --cores takes a list of cores such as 0-13\n");
                std::exit(2);
            }
            options.cores = *cores;
        } else {
            std::fprintf(stderr,
                         "usage: server_scale [--seconds N] [--clients N] [--server PATH] [--pg-bin DIR] "
                         "[--cores LIST] [--processes LIST]\n");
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

    const Cores allowed = allowedCores();
    if (options.cores.empty()) {
        options.cores = allowed;
    }
    for (const int cpu : options.cores) {
        if (std::find(allowed.begin(), allowed.end(), cpu) == allowed.end()) {
            std::fprintf(stderr, "server_scale: core %d is not one this process may use (%s)\n", cpu,
                         coresText(allowed).c_str());
            return 2;
        }
    }
    const Layout layout = layOut(options.cores);
    std::printf(
        "quarvel-server on one database: %d clients on loopback, fresh connections, sessions of a "
        "creation or log-in, the ad refresh, the note request and 1 to 5 heartbeats; %.0f s each\n",
        options.clients, options.seconds);
    std::printf(
        "cores %s (%zu), %s, the same in every row: clients %s, database %s, server processes %s in "
        "turn; load average at the start %s\n",
        coresText(options.cores).c_str(), options.cores.size(),
        layout.shared.empty() ? "each part pinned to its own" : "pinned as far as they go",
        coresText(layout.clients).c_str(), coresText(layout.database).c_str(),
        serversText(layout.servers).c_str(), loadAverage().c_str());
    if (!layout.shared.empty()) {
        std::printf("%s\n", layout.shared.c_str());
    }
    std::printf(
        "s/d/c: the servers, the database, the clients. busy %%: a part's CPU time over its cores' time "
        "(near "
        "100: the part that limits the row); others %%: the rest of its cores' time that was busy, with work "
        "not the part's own (another part's where they share cores, anyone else's processes, the kernel's "
        "interrupts); where it is high, the row measures the machine rather than the design\n\n");
    header();
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("quarvel-server-scale-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    const std::string file = (dir / "server.db").string();
    addNotes(options, file);
    // SQLite's database is the server's own work: the one process has a server's cores and the database's.
    Cores sqliteCores = layout.servers[0];
    sqliteCores.insert(sqliteCores.end(), layout.database.begin(), layout.database.end());
    Row sqlite = runLoad(options, file, 1, requests, {sqliteCores}, {}, layout.clients, -1);
    report("SQLite, 1 process", sqlite);
    std::filesystem::remove_all(dir);

    long errors = sqlite.phase.errors;
    if (options.pgBin.empty()) {
        std::printf(
            "\nPostgreSQL is not installed (Debian's postgresql package, or --pg-bin): its runs are left "
            "out\n");
    } else {
        Postgres pg(options.pgBin);
        if (!pg.start(layout.database)) {
            std::fprintf(stderr, "server_scale: the PostgreSQL server did not start\n");
            return 1;
        }
        std::map<int, double> rates;
        int made = 0;
        for (const int processes : options.processes) {
            const std::string name = "scale" + std::to_string(++made) + "_" + std::to_string(processes);
            if (!pg.createDatabase(name)) {
                std::fprintf(stderr, "server_scale: cannot create a database\n");
                return 1;
            }
            addNotes(options, pg.uri(name));
            Row row = runLoad(options, pg.uri(name), processes, requests, layout.servers, layout.database,
                              layout.clients, pg.postmaster());
            const std::string title =
                "PostgreSQL, " + std::to_string(processes) + " process" + (processes > 1 ? "es" : "");
            report(title.c_str(), row);
            rates[processes] = rate(row.phase);
            errors += row.phase.errors;
        }
        if (rates.count(1) != 0 && rates[1] > 0) {
            std::printf("\nthroughput against 1 PostgreSQL process:");
            for (const auto& [processes, value] : rates) {
                if (processes > 1) {
                    std::printf(" %d processes x%.2f;", processes, value / rates[1]);
                }
            }
            std::printf(" 1 SQLite process against 1 PostgreSQL process x%.2f\n",
                        rate(sqlite.phase) / rates[1]);
        }
    }
    std::printf("load average at the end %s\n", loadAverage().c_str());
    curl_global_cleanup();
    std::printf("goal: zero errors: %s\n", errors == 0 ? "met" : "NOT MET");
    return errors == 0 ? 0 : 1;
}
