#include "HttpFront.h"

#include <arpa/inet.h>
#include <microhttpd.h>
#include <netinet/in.h>
#include <sys/resource.h>
#include <sys/socket.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <unordered_set>
#include <utility>
#include <vector>

#include "DailyPage.h"
#include "Log.h"
#include "Metrics.h"

namespace server {

namespace {

// A connection that sends nothing for this long is closed: an idle client costs a socket, never a thread.
constexpr unsigned kIdleSeconds = 10;
// Per port at most, and at least: both ports share the process's open files (see connectionLimit).
constexpr unsigned kMostConnections = 4096;
constexpr unsigned kFewestConnections = 64;
// Open files kept back from the connections: the database's, the logs', the library's own.
constexpr rlim_t kReservedFiles = 128;
// Threads per port, each serving many connections. A thread that waits for the database (a write waits
// for its commit) holds back the other connections it serves, so there are a few; but every thread wakes
// for every new connection, so not many (under the load test 8 used two thirds of the CPU per request that
// 32 did, with a lower p99).
constexpr unsigned kThreads = 8;
// The library logs a line for every connection it turns away, so a flood of connections would be a flood
// of lines: this many a second are written, the rest counted.
constexpr int kLibraryLinesPerSecond = 10;

std::int64_t steadyMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

void logHttp(void*, const char* format, va_list args) {
    static std::mutex mutex;
    static std::int64_t second = 0;
    static int written = 0;
    static int leftOut = 0;
    const std::lock_guard<std::mutex> lock(mutex);
    const std::int64_t now = steadyMs() / 1000;
    if (now != second) {
        if (leftOut > 0) {
            logLine("http: %d more messages of the last %lld s left out", leftOut,
                    static_cast<long long>(now - second));
        }
        second = now;
        written = 0;
        leftOut = 0;
    }
    if (written >= kLibraryLinesPerSecond) {
        ++leftOut;
        return;
    }
    ++written;
    char message[512] = {};
    std::vsnprintf(message, sizeof message, format, args);
    // The library ends its messages with a newline; the log adds its own.
    size_t length = std::strlen(message);
    while (length > 0 && (message[length - 1] == '\n' || message[length - 1] == '\r')) {
        message[--length] = '\0';
    }
    logLine("http: %s", message);
}

// Connections each port takes at once, from what the process may open.
unsigned connectionLimit() {
    rlimit files = {};
    if (getrlimit(RLIMIT_NOFILE, &files) != 0) {
        return kFewestConnections;
    }
    const rlim_t usable = files.rlim_cur == RLIM_INFINITY   ? rlim_t{2} * kMostConnections
                          : files.rlim_cur > kReservedFiles ? files.rlim_cur - kReservedFiles
                                                            : 0;
    return static_cast<unsigned>(
        std::clamp<rlim_t>(usable / 2, rlim_t{kFewestConnections}, rlim_t{kMostConnections}));
}

// What a client sent goes to the log only as printable characters, and not much of it.
std::string printable(const char* text) {
    std::string out;
    for (const char* c = text; c && *c && out.size() < 64; ++c) {
        out += (*c >= 0x20 && *c < 0x7F) ? *c : '?';
    }
    return out;
}

// The body of one request as it arrives, bounded.
struct Upload {
    std::string body;
    bool tooLarge = false;
    std::chrono::steady_clock::time_point start = std::chrono::steady_clock::now();
};

}  // namespace

// Every open connection with the moment by which its request must be in, and a thread that closes the
// late ones. The library's own timeout counts from the last byte received, so a client that sends a byte
// every few seconds would otherwise keep its connection (and its place under the limits) for ever.
class HttpFront::Deadlines {
public:
    struct Entry {
        int fd = -1;
        // The client's address, for the log: found once per connection.
        char client[INET6_ADDRSTRLEN] = "-";
        // Steady milliseconds; 0 while a whole request is in and its reply under way.
        std::atomic<std::int64_t> due{0};
        // Guarded by the mutex: closed once only.
        bool cut = false;
    };

    explicit Deadlines(const unsigned seconds) : limitMs_(std::int64_t{seconds} * 1000) {
        thread_ = std::thread([this] { loop(); });
    }
    ~Deadlines() {
        {
            const std::lock_guard<std::mutex> lock(mutex_);
            stopping_ = true;
        }
        wake_.notify_all();
        thread_.join();
    }
    Deadlines(const Deadlines&) = delete;
    Deadlines& operator=(const Deadlines&) = delete;

    Entry* opened(const int fd, const sockaddr* const address) {
        auto* const entry = new Entry;
        entry->fd = fd;
        if (address != nullptr && address->sa_family == AF_INET) {
            inet_ntop(AF_INET, &reinterpret_cast<const sockaddr_in*>(address)->sin_addr, entry->client,
                      sizeof entry->client);
        } else if (address != nullptr && address->sa_family == AF_INET6) {
            inet_ntop(AF_INET6, &reinterpret_cast<const sockaddr_in6*>(address)->sin6_addr, entry->client,
                      sizeof entry->client);
        }
        entry->due = steadyMs() + limitMs_;
        const std::lock_guard<std::mutex> lock(mutex_);
        open_.insert(entry);
        return entry;
    }
    // The library calls this before it closes the socket, so the thread never shuts down a socket number
    // that has been handed to another connection.
    void closed(Entry* const entry) {
        {
            const std::lock_guard<std::mutex> lock(mutex_);
            open_.erase(entry);
        }
        delete entry;
    }
    static void requestIn(Entry* const entry) {
        if (entry) {
            entry->due = 0;
        }
    }
    void nextRequest(Entry* const entry) const {
        if (entry) {
            entry->due = steadyMs() + limitMs_;
        }
    }

private:
    void loop() {
        const auto tick = std::chrono::milliseconds(std::clamp<std::int64_t>(limitMs_ / 10, 20, 500));
        int late = 0;
        std::int64_t lastLog = 0;
        std::unique_lock<std::mutex> lock(mutex_);
        while (!wake_.wait_for(lock, tick, [this] { return stopping_; })) {
            const std::int64_t now = steadyMs();
            for (Entry* const entry : open_) {
                const std::int64_t due = entry->due;
                if (!entry->cut && due != 0 && due <= now) {
                    // The library sees the end of the stream and closes the connection itself.
                    shutdown(entry->fd, SHUT_RDWR);
                    entry->cut = true;
                    ++late;
                }
            }
            // One line a second at most, however many are late.
            if (late > 0 && now - lastLog >= 1000) {
                logLine("closed %d connections that had not sent a whole request within %lld s", late,
                        static_cast<long long>(limitMs_ / 1000));
                late = 0;
                lastLog = now;
            }
        }
    }

    const std::int64_t limitMs_;
    std::mutex mutex_;
    std::unordered_set<Entry*> open_;
    std::condition_variable wake_;
    bool stopping_ = false;
    std::thread thread_;
};

struct HttpFront::Listener {
    const Exchange* exchange = nullptr;
    Metrics* metrics = nullptr;
    const std::vector<std::string>* origins = nullptr;
    Deadlines* deadlines = nullptr;
    Port port = Port::Ad;
    MHD_Daemon* daemon = nullptr;
    int boundPort = 0;

    static Deadlines::Entry* entryOf(MHD_Connection* connection) {
        const MHD_ConnectionInfo* const info =
            MHD_get_connection_info(connection, MHD_CONNECTION_INFO_SOCKET_CONTEXT);
        return info ? static_cast<Deadlines::Entry*>(info->socket_context) : nullptr;
    }

    // The request's Origin when the administrator listed it, else null.
    const char* listedOrigin(MHD_Connection* connection) const {
        const char* const origin = MHD_lookup_connection_value(connection, MHD_HEADER_KIND, "Origin");
        if (origin == nullptr || origins == nullptr) {
            return nullptr;
        }
        for (const std::string& listed : *origins) {
            if (listed == origin) {
                return origin;
            }
        }
        return nullptr;
    }

    MHD_Result answer(MHD_Connection* connection, const Reply& reply) const {
        MHD_Response* const response = MHD_create_response_from_buffer(
            reply.body.size(), const_cast<char*>(reply.body.data()), MHD_RESPMEM_MUST_COPY);
        if (response == nullptr) {
            return MHD_NO;
        }
        MHD_add_response_header(response, MHD_HTTP_HEADER_CONTENT_TYPE, reply.contentType);
        // Only a listed origin is named back; any other page's script never sees the answer.
        if (origins != nullptr && !origins->empty()) {
            MHD_add_response_header(response, "Vary", "Origin");
        }
        if (const char* const origin = listedOrigin(connection)) {
            MHD_add_response_header(response, "Access-Control-Allow-Origin", origin);
        }
        // The daily page shows names that players chose: whatever a name might hold, the page runs nothing.
        if (std::strncmp(reply.contentType, "text/html", 9) == 0) {
            MHD_add_response_header(response, "Content-Security-Policy", kDailyPagePolicy);
            MHD_add_response_header(response, "X-Content-Type-Options", "nosniff");
            MHD_add_response_header(response, MHD_HTTP_HEADER_CACHE_CONTROL, "no-cache");
        }
        const MHD_Result queued =
            MHD_queue_response(connection, static_cast<unsigned>(reply.status), response);
        MHD_destroy_response(response);
        return queued;
    }

    // Logs and counts a request answered.
    void record(MHD_Connection* connection, const char* method, const char* url, const Upload& upload,
                const Reply& reply) const {
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - upload.start).count();
        if (metrics != nullptr) {
            metrics->request(reply, seconds);
        }
        const Deadlines::Entry* const entry = entryOf(connection);
        // One line per request, as key=value fields for the log collector. Never the body: it may carry an
        // account id.
        logLine("request client=%s port=%s method=%s path=%s command=%d status=%d ms=%.3f bytes=%zu%s%s%s",
                entry ? entry->client : "-", port == Port::Ad ? "ad" : "user", printable(method).c_str(),
                printable(url).c_str(), reply.command, reply.status, seconds * 1000, upload.body.size(),
                reply.status == 200 ? "" : " reason=\"", reply.status == 200 ? "" : reply.body.c_str(),
                reply.status == 200 ? "" : "\"");
    }

    // A browser asks before a request that a page's script could not make of itself: a listed origin may
    // post with a Content-Type, any other is refused.
    MHD_Result preflight(MHD_Connection* connection) const {
        const char* const origin = listedOrigin(connection);
        if (metrics != nullptr) {
            Reply counted{origin ? 204 : 403, ""};
            counted.asked = Asked::Preflight;
            metrics->request(counted, 0);
        }
        const Deadlines::Entry* const entry = entryOf(connection);
        logLine("preflight client=%s port=%s origin=%s allowed=%s", entry ? entry->client : "-",
                port == Port::Ad ? "ad" : "user",
                printable(MHD_lookup_connection_value(connection, MHD_HEADER_KIND, "Origin")).c_str(),
                origin ? "yes" : "no");
        MHD_Response* const response = MHD_create_response_from_buffer(0, nullptr, MHD_RESPMEM_PERSISTENT);
        if (response == nullptr) {
            return MHD_NO;
        }
        MHD_add_response_header(response, "Vary", "Origin");
        if (origin != nullptr) {
            MHD_add_response_header(response, "Access-Control-Allow-Origin", origin);
            MHD_add_response_header(response, "Access-Control-Allow-Methods", "POST, GET");
            MHD_add_response_header(response, "Access-Control-Allow-Headers", "Content-Type");
            MHD_add_response_header(response, "Access-Control-Max-Age", "600");
        }
        const MHD_Result queued = MHD_queue_response(connection, origin ? 204 : 403, response);
        MHD_destroy_response(response);
        return queued;
    }

    // Called once when the headers are in, once per piece of the body, and once more at its end.
    static MHD_Result access(void* self, MHD_Connection* connection, const char* url, const char* method,
                             const char*, const char* data, size_t* size, void** state) {
        const auto* const listener = static_cast<const Listener*>(self);
        auto* upload = static_cast<Upload*>(*state);
        if (upload == nullptr) {
            upload = new Upload;
            *state = upload;
            if (std::strcmp(method, "OPTIONS") == 0 &&
                MHD_lookup_connection_value(connection, MHD_HEADER_KIND, "Origin") != nullptr) {
                Deadlines::requestIn(entryOf(connection));
                return listener->preflight(connection);
            }
            // A body announced too large is refused before any of it is read.
            const char* const length =
                MHD_lookup_connection_value(connection, MHD_HEADER_KIND, MHD_HTTP_HEADER_CONTENT_LENGTH);
            if (length != nullptr && std::strtoull(length, nullptr, 10) > Exchange::kMaxBody) {
                Deadlines::requestIn(entryOf(connection));
                const Reply reply{413, "body too large"};
                listener->record(connection, method, url, *upload, reply);
                return listener->answer(connection, reply);
            }
            return MHD_YES;
        }
        if (*size > 0) {
            if (upload->body.size() + *size > Exchange::kMaxBody) {
                upload->tooLarge = true;
            } else if (!upload->tooLarge) {
                upload->body.append(data, *size);
            }
            *size = 0;
            return MHD_YES;
        }
        // The request is in: however long the store takes, its reply is not cut off.
        Deadlines::requestIn(entryOf(connection));
        const Reply reply = upload->tooLarge
                                ? Reply{413, "body too large"}
                                : listener->exchange->handle(listener->port, method, url, upload->body);
        listener->record(connection, method, url, *upload, reply);
        return listener->answer(connection, reply);
    }

    // A connection kept open for another request has the same time for it as a new one.
    static void completed(void* self, MHD_Connection* connection, void** state, MHD_RequestTerminationCode) {
        delete static_cast<Upload*>(*state);
        *state = nullptr;
        static_cast<const Listener*>(self)->deadlines->nextRequest(entryOf(connection));
    }

    static void notify(void* self, MHD_Connection* connection, void** socketContext,
                       const MHD_ConnectionNotificationCode code) {
        Deadlines& deadlines = *static_cast<const Listener*>(self)->deadlines;
        if (code == MHD_CONNECTION_NOTIFY_STARTED) {
            const MHD_ConnectionInfo* const info =
                MHD_get_connection_info(connection, MHD_CONNECTION_INFO_CONNECTION_FD);
            const MHD_ConnectionInfo* const address =
                MHD_get_connection_info(connection, MHD_CONNECTION_INFO_CLIENT_ADDRESS);
            *socketContext =
                info ? deadlines.opened(info->connect_fd, address ? address->client_addr : nullptr) : nullptr;
        } else if (*socketContext != nullptr) {
            deadlines.closed(static_cast<Deadlines::Entry*>(*socketContext));
            *socketContext = nullptr;
        }
    }
};

HttpFront::HttpFront(const Exchange& exchange, Metrics* const metrics)
    : exchange_(exchange), metrics_(metrics) {}

HttpFront::~HttpFront() {
    stop();
}

void HttpFront::start(const std::string& host, const int adPort, const int userPort,
                      const FrontLimits& limits) {
    const std::string address = host == "localhost" ? "127.0.0.1" : host;
    sockaddr_in v4 = {};
    sockaddr_in6 v6 = {};
    bool ipv6 = false;
    if (inet_pton(AF_INET, address.c_str(), &v4.sin_addr) == 1) {
        v4.sin_family = AF_INET;
    } else if (inet_pton(AF_INET6, address.c_str(), &v6.sin6_addr) == 1) {
        v6.sin6_family = AF_INET6;
        ipv6 = true;
    } else {
        throw std::runtime_error("not a numeric address: " + host);
    }
    deadlines_ = std::make_unique<Deadlines>(limits.requestSeconds);
    const unsigned connections = connectionLimit();
    const auto open = [&](const Port which, const int port, const char* name) {
        auto listener = std::make_unique<Listener>();
        listener->exchange = &exchange_;
        listener->metrics = metrics_;
        listener->origins = &origins_;
        listener->deadlines = deadlines_.get();
        listener->port = which;
        v4.sin_port = htons(static_cast<uint16_t>(port));
        v6.sin6_port = htons(static_cast<uint16_t>(port));
        const sockaddr* const socketAddress =
            ipv6 ? reinterpret_cast<const sockaddr*>(&v6) : reinterpret_cast<const sockaddr*>(&v4);
        const unsigned flags = MHD_USE_INTERNAL_POLLING_THREAD | MHD_USE_EPOLL | MHD_USE_TURBO |
                               MHD_USE_ERROR_LOG | (ipv6 ? MHD_USE_IPv6 : 0);
        // The logger first, so that every message goes through it.
        listener->daemon = MHD_start_daemon(
            flags, static_cast<uint16_t>(port), nullptr, nullptr, &Listener::access, listener.get(),
            MHD_OPTION_EXTERNAL_LOGGER, &logHttp, nullptr, MHD_OPTION_SOCK_ADDR, socketAddress,
            MHD_OPTION_THREAD_POOL_SIZE, kThreads, MHD_OPTION_CONNECTION_TIMEOUT, kIdleSeconds,
            MHD_OPTION_CONNECTION_LIMIT, connections, MHD_OPTION_PER_IP_CONNECTION_LIMIT, limits.perAddress,
            MHD_OPTION_NOTIFY_COMPLETED, &Listener::completed, listener.get(), MHD_OPTION_NOTIFY_CONNECTION,
            &Listener::notify, listener.get(), MHD_OPTION_END);
        const MHD_DaemonInfo* const info =
            listener->daemon ? MHD_get_daemon_info(listener->daemon, MHD_DAEMON_INFO_BIND_PORT) : nullptr;
        if (info == nullptr || info->port == 0) {
            if (listener->daemon) {
                MHD_stop_daemon(listener->daemon);
            }
            throw std::runtime_error("cannot listen on " + host + " port " + std::to_string(port) + " (" +
                                     name + " port)");
        }
        listener->boundPort = info->port;
        return listener;
    };
    ad_ = open(Port::Ad, adPort, "ad");
    user_ = open(Port::User, userPort, "user");
}

void HttpFront::allowOrigins(std::vector<std::string> origins) {
    origins_ = std::move(origins);
}

int HttpFront::adPort() const {
    return ad_ ? ad_->boundPort : 0;
}

int HttpFront::userPort() const {
    return user_ ? user_->boundPort : 0;
}

void HttpFront::stop() {
    for (auto* listener : {&ad_, &user_}) {
        if (*listener) {
            MHD_stop_daemon((*listener)->daemon);
            listener->reset();
        }
    }
    deadlines_.reset();
}

}  // namespace server
