#include "MetricsFront.h"

#include <arpa/inet.h>
#include <microhttpd.h>
#include <netinet/in.h>

#include <cstring>
#include <stdexcept>
#include <string>

namespace server {

namespace {

// A scraper or two, and a person with curl: one thread, a few connections, each with a few seconds.
constexpr unsigned kConnections = 16;
constexpr unsigned kIdleSeconds = 10;

MHD_Result reply(MHD_Connection* connection, const unsigned status, const std::string& body,
                 const char* type) {
    MHD_Response* const response =
        MHD_create_response_from_buffer(body.size(), const_cast<char*>(body.data()), MHD_RESPMEM_MUST_COPY);
    if (response == nullptr) {
        return MHD_NO;
    }
    MHD_add_response_header(response, MHD_HTTP_HEADER_CONTENT_TYPE, type);
    const MHD_Result queued = MHD_queue_response(connection, status, response);
    MHD_destroy_response(response);
    return queued;
}

MHD_Result access(void* self, MHD_Connection* connection, const char* url, const char* method, const char*,
                  const char*, size_t* size, void** state) {
    // The first call sees the headers only; whatever body comes is read and dropped.
    if (*state == nullptr) {
        *state = connection;
        return MHD_YES;
    }
    if (*size > 0) {
        *size = 0;
        return MHD_YES;
    }
    if (std::strcmp(url, "/metrics") != 0) {
        return reply(connection, MHD_HTTP_NOT_FOUND, "no such path", "text/plain");
    }
    if (std::strcmp(method, "GET") != 0 && std::strcmp(method, "HEAD") != 0) {
        return reply(connection, MHD_HTTP_METHOD_NOT_ALLOWED, "only GET", "text/plain");
    }
    return reply(connection, MHD_HTTP_OK, static_cast<Metrics*>(self)->scrape(), Metrics::kContentType);
}

}  // namespace

MetricsFront::MetricsFront(Metrics& metrics) : metrics_(metrics) {}

MetricsFront::~MetricsFront() {
    stop();
}

void MetricsFront::start(const std::string& host, const int port) {
    const std::string address = host == "localhost" ? "127.0.0.1" : host;
    sockaddr_in v4 = {};
    sockaddr_in6 v6 = {};
    const sockaddr* bound = nullptr;
    unsigned flags = MHD_USE_INTERNAL_POLLING_THREAD | MHD_USE_EPOLL;
    if (inet_pton(AF_INET, address.c_str(), &v4.sin_addr) == 1) {
        v4.sin_family = AF_INET;
        v4.sin_port = htons(static_cast<uint16_t>(port));
        bound = reinterpret_cast<const sockaddr*>(&v4);
    } else if (inet_pton(AF_INET6, address.c_str(), &v6.sin6_addr) == 1) {
        v6.sin6_family = AF_INET6;
        v6.sin6_port = htons(static_cast<uint16_t>(port));
        bound = reinterpret_cast<const sockaddr*>(&v6);
        flags |= MHD_USE_IPv6;
    } else {
        throw std::runtime_error("not a numeric address: " + host);
    }
    daemon_ = MHD_start_daemon(flags, static_cast<uint16_t>(port), nullptr, nullptr, &access, &metrics_,
                               MHD_OPTION_SOCK_ADDR, bound, MHD_OPTION_CONNECTION_LIMIT, kConnections,
                               MHD_OPTION_CONNECTION_TIMEOUT, kIdleSeconds, MHD_OPTION_END);
    const MHD_DaemonInfo* const info =
        daemon_ ? MHD_get_daemon_info(daemon_, MHD_DAEMON_INFO_BIND_PORT) : nullptr;
    if (info == nullptr || info->port == 0) {
        stop();
        throw std::runtime_error("cannot listen on " + host + " port " + std::to_string(port) +
                                 " (metrics port)");
    }
    port_ = info->port;
}

void MetricsFront::stop() {
    if (daemon_ != nullptr) {
        MHD_stop_daemon(daemon_);
        daemon_ = nullptr;
    }
}

}  // namespace server
