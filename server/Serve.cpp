// `quarvel-server serve`: its options read and checked, then the store, the front and the metrics port
// started, until SIGTERM or SIGINT stops them.
#include <malloc.h>
#include <signal.h>
#include <sys/resource.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "Commands.h"
#include "Exchange.h"
#include "HttpFront.h"
#include "Log.h"
#include "Metrics.h"
#include "MetricsFront.h"
#include "Store.h"
#include "Validate.h"

namespace server::commands {

namespace {

constexpr int kDefaultAdPort = 2005;
constexpr int kDefaultUserPort = 2007;
constexpr int kDefaultIntegrityCheck = 60;
// Free memory each allocator arena keeps rather than handing it back to the system. Every connection takes
// the HTTP library's 32 KiB buffer and frees it when it closes, thousands a second: with the allocator's
// default (128 KiB) the arenas gave those pages back at every lull and faulted them in again at the next
// connection, a tenth of the server's CPU per request when each request has a connection of its own.
constexpr int kKeptFreeBytes = 16 << 20;

// Set once `serve` has read its command line.
bool started = false;

// As many open files as the system lets this process have: each connection takes one.
void raiseOpenFileLimit() {
    rlimit files = {};
    if (getrlimit(RLIMIT_NOFILE, &files) == 0 && files.rlim_cur < files.rlim_max) {
        files.rlim_cur = files.rlim_max;
        setrlimit(RLIMIT_NOFILE, &files);
    }
}

// What `serve` was told, with the defaults for what it was not.
struct ServeOptions {
    std::string host = "127.0.0.1";
    int adPort = kDefaultAdPort;
    int userPort = kDefaultUserPort;
    server::FrontLimits limits;
    int integrityCheck = kDefaultIntegrityCheck;
    // -1: none.
    int metricsPort = -1;
    std::string metricsHost = "127.0.0.1";
};

ServeOptions readOptions(Args& args) {
    ServeOptions options;
    args.onlyOptions("serve", {"host", "ports", "request-timeout", "per-address", "integrity-check",
                               "allow-origin", "metrics-port", "metrics-host"});
    args.done();
    // A number option's value from `least` to `most`, or `otherwise` when it is not given.
    const auto number = [&](const char* name, const char* what, const int least, const int most,
                            const int otherwise) {
        const auto given = args.option(name);
        if (!given) {
            return otherwise;
        }
        const auto value = server::parseNumbers(*given, 1, least, most);
        if (!value) {
            throw UsageError{std::string("--") + name + " takes " + what + " from " + std::to_string(least) +
                             " to " + std::to_string(most)};
        }
        return (*value)[0];
    };
    options.limits.requestSeconds = static_cast<unsigned>(
        number("request-timeout", "seconds", 1, 3600, static_cast<int>(options.limits.requestSeconds)));
    options.limits.perAddress = static_cast<unsigned>(
        number("per-address", "a number", 0, 1000000, static_cast<int>(options.limits.perAddress)));
    options.integrityCheck = number("integrity-check", "seconds", 0, 86400, options.integrityCheck);
    if (const auto given = args.option("host")) {
        options.host = *given;
        if (!server::isHost(options.host)) {
            throw UsageError{"--host takes a numeric address or localhost: " + options.host};
        }
    }
    // No metrics port unless asked: several processes on one machine would otherwise fight for one.
    options.metricsPort = number("metrics-port", "a port", 0, 65535, -1);
    if (const auto given = args.option("metrics-host")) {
        options.metricsHost = *given;
        if (!server::isHost(options.metricsHost)) {
            throw UsageError{"--metrics-host takes a numeric address or localhost: " + options.metricsHost};
        }
        if (options.metricsPort < 0) {
            throw UsageError{"--metrics-host goes with --metrics-port"};
        }
    }
    if (const auto given = args.option("ports")) {
        const auto ports = server::parseNumbers(*given, 2, 0, 65535);
        if (!ports) {
            throw UsageError{"--ports takes two ports from 0 to 65535, AD,USER"};
        }
        options.adPort = (*ports)[0];
        options.userPort = (*ports)[1];
    }
    return options;
}

// The web pages' origins --allow-origin names, once or as comma lists.
std::vector<std::string> readOrigins(const Args& args) {
    std::vector<std::string> origins;
    for (const std::string& given : args.options("allow-origin")) {
        size_t from = 0;
        for (;;) {
            const size_t comma = given.find(',', from);
            std::string item =
                given.substr(from, comma == std::string::npos ? std::string::npos : comma - from);
            // "a, b" as well as "a,b".
            item.erase(0, item.find_first_not_of(" \t"));
            item.erase(item.find_last_not_of(" \t") + 1);
            const auto origin = server::parseOrigin(item);
            if (!origin) {
                throw UsageError{
                    "--allow-origin takes a page's origin, http:// or https:// and a host with "
                    "an optional port, nothing after: " +
                    item};
            }
            origins.push_back(*origin);
            if (comma == std::string::npos) {
                break;
            }
            from = comma + 1;
        }
    }
    return origins;
}

}  // namespace

int serve(const std::string& db, Args& args) {
    const ServeOptions options = readOptions(args);
    // Read before anything starts, so that a wrong one is a usage error.
    const std::vector<std::string> origins = readOrigins(args);
    started = true;
    // The library's threads inherit this mask, so the signals reach only the sigwait below.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGTERM);
    sigaddset(&stopSignals, SIGINT);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
    signal(SIGPIPE, SIG_IGN);
    raiseOpenFileLimit();
    mallopt(M_TRIM_THRESHOLD, kKeptFreeBytes);

    const std::unique_ptr<Store> store = server::openStore(db);
    store->watch(options.integrityCheck);
    const server::Exchange exchange(*store);
    server::Metrics metrics(*store);
    server::HttpFront front(exchange, &metrics);
    front.allowOrigins(origins);
    front.start(options.host, options.adPort, options.userPort, options.limits);
    server::MetricsFront metricsFront(metrics);
    std::string metricsAt;
    if (options.metricsPort >= 0) {
        metricsFront.start(options.metricsHost, options.metricsPort);
        const bool v6 = options.metricsHost.find(':') != std::string::npos;
        metricsAt = " metrics=" + (v6 ? "[" + options.metricsHost + "]" : options.metricsHost) + ":" +
                    std::to_string(metricsFront.port());
    }
    std::printf("quarvel-server: listening on %s ad=%d user=%d%s\n", options.host.c_str(), front.adPort(),
                front.userPort(), metricsAt.c_str());
    std::fflush(stdout);
    server::logLine("listening on %s ad=%d user=%d%s", options.host.c_str(), front.adPort(), front.userPort(),
                    metricsAt.c_str());

    int received = 0;
    sigwait(&stopSignals, &received);
    metricsFront.stop();
    front.stop();
    server::logLine("stopped");
    return 0;
}

bool serving() {
    return started;
}

}  // namespace server::commands
