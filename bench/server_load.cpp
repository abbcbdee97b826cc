// The command server under load: starts quarvel-server on free loopback ports over a fresh database, then
// many clients post a mix of the five commands as the game does (a fresh connection per request), and it
// reports requests per second, latency percentiles and errors. A first, short phase of /rate alone (no
// storage behind it) is the reference the mix is compared with. Then, where Debian's nginx is installed,
// the CPU each request to /rate costs the server beside what nginx spends on a `return 200` of the same
// reply, under the same clients, with connections the client closes, the server closes, and kept alive.
//
// server_load [--seconds N] [--clients N] [--keep-alive] [--server PATH] [--server-cores LIST]
//             [--client-cores LIST] [--accept-only]
// (QUARVEL_LOAD_SECONDS sets the default of --seconds, 30.) The core lists ("2-3", "4-11,14") pin the
// server and the clients, so that two builds of the server can be measured in turns on the same cores.
#include <curl/curl.h>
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
#include "NginxRunner.h"
#include "data/InputStream.h"
#include "data/OutputStream.h"

namespace {

using Clock = std::chrono::steady_clock;

using namespace loadclient;

struct Options {
    double seconds = 30;
    int clients = 64;
    bool keepAlive = false;
    // Only the comparison with nginx, not the mix.
    bool acceptOnly = false;
    std::string server = QUARVEL_SERVER_EXECUTABLE;
    Cores serverCores;
    Cores clientCores;
};

// Runs every client until the time is up; `step` makes one request and says whether it was right, `cpu`
// tells the CPU seconds the server has used so far.
template <typename Cpu, typename Step>
Phase runPhase(const Options& options, const Connections connections, Cpu cpu, const double seconds,
               Step step) {
    const double cpuBefore = cpu();
    std::atomic<bool> stop{false};
    std::vector<std::vector<double>> latencies(static_cast<size_t>(options.clients));
    std::vector<long> errors(static_cast<size_t>(options.clients), 0);
    std::vector<std::thread> threads;
    const Clock::time_point start = Clock::now();
    for (int i = 0; i < options.clients; ++i) {
        threads.emplace_back([&, i] {
            Client client(connections, i);
            std::mt19937 random(static_cast<unsigned>(i) * 7919u + 1u);
            while (!stop.load(std::memory_order_relaxed)) {
                const Clock::time_point before = Clock::now();
                const bool right = step(i, client, random);
                const std::chrono::duration<double, std::milli> took = Clock::now() - before;
                latencies[static_cast<size_t>(i)].push_back(took.count());
                if (!right) {
                    ++errors[static_cast<size_t>(i)];
                }
            }
        });
    }
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
    stop = true;
    for (std::thread& thread : threads) {
        thread.join();
    }
    Phase phase;
    phase.seconds = std::chrono::duration<double>(Clock::now() - start).count();
    phase.serverCpu = cpu() - cpuBefore;
    for (int i = 0; i < options.clients; ++i) {
        const auto& mine = latencies[static_cast<size_t>(i)];
        phase.latencies.insert(phase.latencies.end(), mine.begin(), mine.end());
        phase.errors += errors[static_cast<size_t>(i)];
    }
    phase.requests = static_cast<long>(phase.latencies.size());
    std::sort(phase.latencies.begin(), phase.latencies.end());
    return phase;
}

template <typename Step>
Phase runPhase(const Options& options, const pid_t server, const double seconds, Step step) {
    return runPhase(
        options, options.keepAlive ? Connections::KeptAlive : Connections::ClientCloses,
        [server] { return cpuSeconds(server); }, seconds, step);
}

double cpuPerRequest(const Phase& phase) {
    return phase.requests > 0 ? phase.serverCpu * 1e6 / static_cast<double>(phase.requests) : 0.0;
}

void report(const char* name, const Phase& phase) {
    std::printf(
        "%-22s %9ld requests %8.0f req/s   p50 %6.3f ms   p99 %7.3f ms   max %8.3f ms   errors %ld   "
        "server CPU %5.1f us/request\n",
        name, phase.requests, static_cast<double>(phase.requests) / phase.seconds, phase.percentile(0.50),
        phase.percentile(0.99), phase.latencies.empty() ? 0.0 : phase.latencies.back(), phase.errors,
        cpuPerRequest(phase));
}

Options parse(int argc, char** argv) {
    Options options;
    if (const char* seconds = std::getenv("QUARVEL_LOAD_SECONDS")) {
        options.seconds = std::atof(seconds);
    }
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--seconds" && i + 1 < argc) {
            options.seconds = std::atof(argv[++i]);
        } else if (arg == "--clients" && i + 1 < argc) {
            options.clients = std::atoi(argv[++i]);
        } else if (arg == "--keep-alive") {
            options.keepAlive = true;
        } else if (arg == "--accept-only") {
            options.acceptOnly = true;
        } else if (arg == "--server" && i + 1 < argc) {
            options.server = argv[++i];
        } else if ((arg == "--server-cores" || arg == "--client-cores") && i + 1 < argc) {
            const std::optional<Cores> cores = parseCores(argv[++i]);
            if (!cores) {
                std::fprintf(stderr, "server_load: %s takes a list of cores such as 0-3,8\n", arg.c_str());
                std::exit(2);
            }
            (arg == "--server-cores" ? options.serverCores : options.clientCores) = *cores;
        } else {
            std::fprintf(stderr,
                         "usage: server_load [--seconds N] [--clients N] [--keep-alive] [--server PATH] "
                         "[--server-cores LIST] [--client-cores LIST] [--accept-only]\n");
            std::exit(2);
        }
    }
    if (options.seconds <= 0 || options.clients <= 0) {
        std::fprintf(stderr, "server_load: --seconds and --clients must be positive\n");
        std::exit(2);
    }
    return options;
}

// nginx's workers: as many as the server has threads on each port.
constexpr unsigned kServerThreads = 8;

// The CPU a request to /rate costs the server beside what nginx spends on the same reply, with each way of
// closing the connection, one after the other under the same clients. False when a request failed.
bool againstNginx(const Options& options, const Server& server, const std::string& ad,
                  const std::string& rate) {
    if (!Nginx::available()) {
        std::printf("against nginx: skipped (no %s; Debian's nginx-light brings it)\n", Nginx::kProgram);
        return true;
    }
    std::string expected;
    {
        Client client(Connections::KeptAlive, 0);
        if (!client.post(ad + "/rate", rate, expected)) {
            std::fprintf(stderr, "server_load: /rate did not answer\n");
            return false;
        }
    }
    const Nginx nginx(expected, kServerThreads, options.serverCores);
    if (nginx.pid() < 0) {
        std::fprintf(stderr, "server_load: nginx did not start\n");
        return false;
    }
    const std::string reference = "http://127.0.0.1:" + std::to_string(nginx.port()) + "/rate";
    const double seconds = std::max(2.0, options.seconds / 10);
    std::printf("against nginx (%u workers, return 200 of the same reply), %.0f s each, %d clients:\n",
                kServerThreads, seconds, options.clients);
    std::printf(
        "| connections | server us/request | nginx us/request | ratio | goal | server req/s | "
        "nginx req/s |\n|---|---|---|---|---|---|---|\n");
    struct Way {
        const char* name;
        Connections connections;
        double goal;
    };
    bool right = true;
    for (const Way& way : {Way{"a new one each, the client closes", Connections::ClientCloses, 1.3},
                           Way{"a new one each, the server closes", Connections::ServerCloses, 1.3},
                           Way{"kept alive", Connections::KeptAlive, 1.2}}) {
        const auto to = [&](const std::string& url) {
            return [&, url](int, Client& client, auto&) {
                std::string reply;
                return client.post(url, rate, reply) && reply == expected;
            };
        };
        const Phase ours = runPhase(
            options, way.connections, [&] { return cpuSeconds(server.pid); }, seconds, to(ad + "/rate"));
        const Phase theirs = runPhase(
            options, way.connections, [&] { return nginx.cpu(); }, seconds, to(reference));
        const double ratio = cpuPerRequest(theirs) > 0 ? cpuPerRequest(ours) / cpuPerRequest(theirs) : 0;
        std::printf("| %s | %.1f | %.1f | x%.2f | x%.1f %s | %.0f | %.0f |\n", way.name, cpuPerRequest(ours),
                    cpuPerRequest(theirs), ratio, way.goal, ratio <= way.goal ? "met" : "NOT MET",
                    static_cast<double>(ours.requests) / ours.seconds,
                    static_cast<double>(theirs.requests) / theirs.seconds);
        if (ours.errors + theirs.errors > 0) {
            std::printf("  errors: server %ld, nginx %ld\n", ours.errors, theirs.errors);
            right = false;
        }
    }
    return right;
}

}  // namespace

int main(int argc, char** argv) {
    const Options options = parse(argc, argv);
    curl_global_init(CURL_GLOBAL_DEFAULT);
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("quarvel-server-load-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    const std::string db = (dir / "server.db").string();

    // Thirty notes, so that a note request carries twenty of them.
    for (int i = 0; i < 30; ++i) {
        const std::string text =
            "Note " + std::to_string(i) + ": a short joke of about the length the game shows.";
        int status = 0;
        waitpid(spawn({options.server, "--db", db, "note", "add", text}, -1), &status, 0);
    }
    const Server server = startServer(options.server, db, "server_load", options.serverCores);
    // The clients' threads are started from here on, and take these cores.
    pin(options.clientCores);
    const std::string user = "http://127.0.0.1:" + std::to_string(server.user);
    const std::string ad = "http://127.0.0.1:" + std::to_string(server.ad);
    const std::string platform = "google_play";
    const std::string game = "quarvel";

    // One account per client, made before the clock starts.
    std::vector<std::string> ids;
    {
        Client client(options.keepAlive, 0);
        for (int i = 0; i < options.clients; ++i) {
            std::string reply;
            std::string payload;
            if (!client.post(user + "/user", withString(1, platform), reply) ||
                replyCmd(reply, &payload) != 101) {
                std::fprintf(stderr, "server_load: creating an account failed\n");
                return 1;
            }
            InputStream in;
            in.open(payload.data(), static_cast<int>(payload.size()));
            ids.push_back(in.readUTF());
        }
    }
    const std::string noteRequest = [] {
        OutputStream out;
        out.writeInt(10);
        return body(1, out);
    }();
    const std::string adRequest = withString(1, platform, &game);
    const std::string rate = body(1);

    std::printf("quarvel-server under load: %d clients on loopback, %s connections, %.0f s of the mix\n",
                options.clients, options.keepAlive ? "kept-alive" : "fresh (as the game makes them)",
                options.seconds);
    std::printf("server on cores %s, clients on cores %s\n",
                options.serverCores.empty() ? "any" : coresText(options.serverCores).c_str(),
                options.clientCores.empty() ? "any" : coresText(options.clientCores).c_str());
    const Phase reference =
        runPhase(options, server.pid, std::max(1.0, options.seconds / 10), [&](int, Client& client, auto&) {
            std::string reply;
            return client.post(ad + "/rate", rate, reply) && replyCmd(reply) == 0;
        });
    report("reference: /rate only", reference);
    const bool nginxRight = againstNginx(options, server, ad, rate);
    if (options.acceptOnly) {
        stopServer(server);
        std::filesystem::remove_all(dir);
        curl_global_cleanup();
        return nginxRight && reference.errors == 0 ? 0 : 1;
    }

    // The mix: heartbeats and log-ins most, then the boot's note and ad requests, a few creations, and the
    // two paths that answer the empty package.
    const Phase mix =
        runPhase(options, server.pid, options.seconds, [&](int i, Client& client, std::mt19937& random) {
            const unsigned pick = random() % 100;
            const std::string& id = ids[static_cast<size_t>(i)];
            std::string reply;
            if (pick < 30) {
                return client.post(user + "/user", withString(3, id), reply) && replyCmd(reply) == 103;
            }
            if (pick < 50) {
                return client.post(user + "/user", withString(2, id), reply) && replyCmd(reply) == 102;
            }
            if (pick < 70) {
                return client.post(user + "/note", noteRequest, reply) && replyCmd(reply) == 101;
            }
            if (pick < 85) {
                return client.post(ad + "/ad", adRequest, reply) && replyCmd(reply) == 101;
            }
            if (pick < 90) {
                return client.post(user + "/user", withString(1, platform), reply) && replyCmd(reply) == 101;
            }
            return client.post(ad + (pick < 95 ? "/rate" : "/share"), rate, reply) && replyCmd(reply) == 0;
        });
    report("mix of the five", mix);
    if (reference.percentile(0.99) > 0) {
        std::printf("mix against reference: p50 x%.2f, p99 x%.2f, throughput x%.2f\n",
                    mix.percentile(0.50) / reference.percentile(0.50),
                    mix.percentile(0.99) / reference.percentile(0.99),
                    (static_cast<double>(mix.requests) / mix.seconds) /
                        (static_cast<double>(reference.requests) / reference.seconds));
    }

    stopServer(server);
    std::filesystem::remove_all(dir);
    curl_global_cleanup();
    const bool clean = mix.errors == 0 && reference.errors == 0 && nginxRight;
    std::printf("goal: zero errors, p99 under 20 ms: %s\n",
                clean && mix.percentile(0.99) < 20 ? "met" : "NOT MET");
    return clean ? 0 : 1;
}
