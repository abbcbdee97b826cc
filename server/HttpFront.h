// The HTTP side of the command server: listens on the ad port and the user port and hands every request to
// the exchange, with bounds on what slow or many connections can hold, and logs and counts each one. Used
// by `quarvel-server serve` and by the tests.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "Exchange.h"

namespace server {

class Metrics;

// What one client may hold of the server.
struct FrontLimits {
    // Seconds a client has for a whole request, headers and body, from its connection (or the end of its
    // previous request) on; bytes that trickle in do not extend it.
    unsigned requestSeconds = 10;
    // Connections one client address may hold open on each port; 0 for no limit (behind a balancer, every
    // connection comes from the balancer's address).
    unsigned perAddress = 64;
};

class HttpFront {
public:
    // Every request is counted in `metrics` when given.
    explicit HttpFront(const Exchange& exchange, Metrics* metrics = nullptr);
    ~HttpFront();
    HttpFront(const HttpFront&) = delete;
    HttpFront& operator=(const HttpFront&) = delete;

    // Listens on both ports of `host` (a numeric address or "localhost"); port 0 picks a free one. Throws
    // std::runtime_error saying what could not be bound.
    void start(const std::string& host, int adPort, int userPort, const FrontLimits& limits = {});
    // The web pages' origins (parseOrigin's form) whose scripts may read the answers: their requests'
    // answers name them back (CORS) and their preflight requests are answered; none by default, and a page
    // from the server's own origin needs none. Set before start.
    void allowOrigins(std::vector<std::string> origins);
    // The ports actually bound.
    int adPort() const;
    int userPort() const;
    // Stops taking requests and waits for those in flight. Also done by the destructor.
    void stop();

private:
    struct Listener;
    class Deadlines;

    const Exchange& exchange_;
    Metrics* const metrics_;
    std::vector<std::string> origins_;
    std::unique_ptr<Deadlines> deadlines_;
    std::unique_ptr<Listener> ad_;
    std::unique_ptr<Listener> user_;
};

}  // namespace server
