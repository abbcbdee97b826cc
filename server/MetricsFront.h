// The metrics port: GET /metrics answers the server's metrics in the Prometheus text format. It listens on
// an address and port of its own, loopback unless told, apart from the game's two ports, so that players
// (who reach those) cannot read it and a scraper's traffic never queues with theirs. Used by `serve`.
#pragma once

#include <string>

#include "Metrics.h"

struct MHD_Daemon;

namespace server {

class MetricsFront {
public:
    explicit MetricsFront(Metrics& metrics);
    ~MetricsFront();
    MetricsFront(const MetricsFront&) = delete;
    MetricsFront& operator=(const MetricsFront&) = delete;

    // Listens on `host` (a numeric address or "localhost"); port 0 picks a free one. Throws
    // std::runtime_error saying what could not be bound.
    void start(const std::string& host, int port);
    // The port actually bound.
    int port() const { return port_; }
    // Stops taking scrapes and waits for the one in flight. Also done by the destructor.
    void stop();

private:
    Metrics& metrics_;
    MHD_Daemon* daemon_ = nullptr;
    int port_ = 0;
};

}  // namespace server
