#include "Metrics.h"

#include <prometheus/counter.h>
#include <prometheus/family.h>
#include <prometheus/gauge.h>
#include <prometheus/histogram.h>
#include <prometheus/registry.h>
#include <prometheus/text_serializer.h>

#include <array>
#include <atomic>
#include <chrono>
#include <mutex>
#include <optional>

#include "Log.h"
#include "Version.h"

namespace server {

namespace {

// The statuses the exchange answers, each with a series made at its first use; any other goes through the
// family's own lookup.
constexpr std::array<int, 11> kStatuses = {200, 204, 400, 403, 404, 405, 409, 413, 500, 503, 0};

int statusIndex(const int status) {
    for (size_t i = 0; i + 1 < kStatuses.size(); ++i) {
        if (kStatuses[i] == status) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

// From under a millisecond (a heartbeat on a quiet SQLite file) to the request deadline.
const prometheus::Histogram::BucketBoundaries& latencyBuckets() {
    static const prometheus::Histogram::BucketBoundaries buckets = {
        0.0005, 0.001, 0.0025, 0.005, 0.01, 0.025, 0.05, 0.1, 0.25, 0.5, 1, 2.5, 5, 10};
    return buckets;
}

// A series made by the family the first time it is needed, and kept: the family's Add locks and looks the
// labels up, which no request should do each time.
template <typename Metric, typename Make>
Metric& once(std::atomic<Metric*>& slot, Make make) {
    Metric* metric = slot.load(std::memory_order_acquire);
    if (metric == nullptr) {
        // Two threads may both make it: the family hands both the same series.
        metric = &make();
        slot.store(metric, std::memory_order_release);
    }
    return *metric;
}

prometheus::MetricFamily gauge(const char* name, const char* help, const double value) {
    prometheus::MetricFamily family;
    family.name = name;
    family.help = help;
    family.type = prometheus::MetricType::Gauge;
    family.metric.emplace_back();
    family.metric.back().gauge.value = value;
    return family;
}

}  // namespace

struct Metrics::Impl {
    explicit Impl(Store& s)
        : store(s),
          registry(std::make_shared<prometheus::Registry>()),
          requests(prometheus::BuildCounter()
                       .Name("quarvel_requests_total")
                       .Help("Requests answered, by what they asked and the status of the reply")
                       .Register(*registry)),
          latency(prometheus::BuildHistogram()
                      .Name("quarvel_request_duration_seconds")
                      .Help("Seconds from a request's first byte to its reply, by what it asked")
                      .Register(*registry)),
          errors(prometheus::BuildCounter()
                     .Name("quarvel_database_errors_total")
                     .Help("Requests the database failed: failed (a statement failed, answered 500) or "
                           "unavailable (no connection to be had, or the SQLite file gone or damaged, "
                           "answered 503)")
                     .Register(*registry)),
          failed(errors.Add({{"kind", "failed"}})),
          unavailable(errors.Add({{"kind", "unavailable"}})) {
        prometheus::BuildGauge()
            .Name("quarvel_build_info")
            .Help("The server's version, as a label of the value 1")
            .Register(*registry)
            .Add({{"version", QUARVEL_VERSION}})
            .Set(1);
    }

    Store& store;
    std::shared_ptr<prometheus::Registry> registry;
    prometheus::Family<prometheus::Counter>& requests;
    prometheus::Family<prometheus::Histogram>& latency;
    prometheus::Family<prometheus::Counter>& errors;
    prometheus::Counter& failed;
    prometheus::Counter& unavailable;
    std::array<std::array<std::atomic<prometheus::Counter*>, kStatuses.size()>, kAskedKinds> counters{};
    std::array<std::atomic<prometheus::Histogram*>, kAskedKinds> histograms{};

    // The last count of accounts and notes, and when it was made; taken by scrapes only.
    std::mutex countMutex;
    std::optional<std::chrono::steady_clock::time_point> counted;
    // Nothing until a count has succeeded: a zero would read as an empty database.
    std::optional<std::int64_t> accounts;
    std::optional<std::int64_t> notes;
    bool countFailed = false;

    // Counts again when the last count is old; a failed count keeps the last one and is logged once.
    void recount() {
        const std::lock_guard<std::mutex> lock(countMutex);
        const auto now = std::chrono::steady_clock::now();
        if (counted && now - *counted < std::chrono::seconds(kCountSeconds)) {
            return;
        }
        try {
            const std::int64_t accountCount = store.countAccounts();
            const std::int64_t noteCount = store.countNotes();
            accounts = accountCount;
            notes = noteCount;
            countFailed = false;
        } catch (const StoreError& error) {
            if (!countFailed) {
                logLine("metrics: counting the accounts and notes failed: %s", error.what());
            }
            countFailed = true;
        }
        // Tried again after the same time, whether it failed or not: a scraper never hammers a database
        // that cannot count.
        counted = now;
    }
};

Metrics::Metrics(Store& store) : impl_(std::make_unique<Impl>(store)) {}

Metrics::~Metrics() = default;

void Metrics::request(const Reply& reply, const double seconds) {
    Impl& m = *impl_;
    const int asked = static_cast<int>(reply.asked);
    const char* const name = askedName(reply.asked);
    const int status = statusIndex(reply.status);
    const auto makeCounter = [&]() -> prometheus::Counter& {
        return m.requests.Add({{"command", name}, {"status", std::to_string(reply.status)}});
    };
    if (status >= 0) {
        once(m.counters[static_cast<size_t>(asked)][static_cast<size_t>(status)], makeCounter).Increment();
    } else {
        makeCounter().Increment();
    }
    once(m.histograms[static_cast<size_t>(asked)], [&]() -> prometheus::Histogram& {
        return m.latency.Add({{"command", name}}, latencyBuckets());
    }).Observe(seconds);
    if (reply.fault == StoreFault::Failed) {
        m.failed.Increment();
    } else if (reply.fault == StoreFault::Unavailable) {
        m.unavailable.Increment();
    }
}

std::string Metrics::scrape() {
    Impl& m = *impl_;
    std::vector<prometheus::MetricFamily> families = m.registry->Collect();
    const StoreStats stats = m.store.stats();
    families.push_back(gauge("quarvel_database_connections", "Connections this process keeps to the database",
                             stats.connections));
    families.push_back(gauge("quarvel_database_connections_in_use",
                             "Connections a request holds at the moment of the scrape", stats.inUse));
    prometheus::MetricFamily reconnects;
    reconnects.name = "quarvel_database_reconnects_total";
    reconnects.help = "Connections opened again after the database dropped them";
    reconnects.type = prometheus::MetricType::Counter;
    reconnects.metric.emplace_back();
    reconnects.metric.back().counter.value = static_cast<double>(stats.reconnects);
    families.push_back(std::move(reconnects));
    m.recount();
    {
        const std::lock_guard<std::mutex> lock(m.countMutex);
        if (m.accounts && m.notes) {
            families.push_back(gauge("quarvel_accounts",
                                     "Accounts in the database, counted at most once a minute",
                                     static_cast<double>(*m.accounts)));
            families.push_back(gauge("quarvel_notes", "Notes in the database, counted at most once a minute",
                                     static_cast<double>(*m.notes)));
        }
    }
    return prometheus::TextSerializer().Serialize(families);
}

}  // namespace server
