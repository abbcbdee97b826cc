// What the command server counts for the operator's monitoring, and the Prometheus text that a scrape of
// /metrics answers: requests by what they asked and their status, their latency, the store's failures,
// its reconnections and connections in use, and the accounts and notes. The HTTP front counts every
// request; the metrics port's listener asks for the text.
#pragma once

#include <memory>
#include <string>

#include "Exchange.h"
#include "Store.h"

namespace server {

class Metrics {
public:
    // The content type of the text a scrape answers.
    static constexpr const char* kContentType = "text/plain; version=0.0.4; charset=utf-8";
    // The accounts and notes are counted by a scrape that finds the last count older than this (each count
    // reads a whole table), so any number of scrapers cost the database one count a minute.
    static constexpr int kCountSeconds = 60;

    explicit Metrics(Store& store);
    ~Metrics();
    Metrics(const Metrics&) = delete;
    Metrics& operator=(const Metrics&) = delete;

    // One request answered, `seconds` after its first byte came. From any thread; takes no lock but a
    // histogram's own, after a series' first use.
    void request(const Reply& reply, double seconds);

    // Every metric in the Prometheus text format (version 0.0.4).
    std::string scrape();

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace server
