#include "HttpFront.h"

#include <httplib.h>

#include <atomic>
#include <chrono>
#include <stdexcept>
#include <thread>

namespace server {

namespace {

// Threads that serve connections; each connection holds one while it is open.
constexpr int kThreads = 64;

}  // namespace

struct HttpFront::Listener {
    httplib::Server http;
    std::thread thread;
    int port = 0;
    std::atomic<bool> ended{false};
};

HttpFront::HttpFront(const Exchange& exchange) : exchange_(exchange) {}

HttpFront::~HttpFront() {
    stop();
}

void HttpFront::start(const std::string& host, const int adPort, const int userPort) {
    const std::string address = host == "localhost" ? "127.0.0.1" : host;
    const auto open = [&](const Port which, const int port, const char* name) {
        auto listener = std::make_unique<Listener>();
        httplib::Server& http = listener->http;
        http.new_task_queue = [] { return new httplib::ThreadPool(kThreads); };
        http.set_payload_max_length(Exchange::kMaxBody);
        http.set_read_timeout(5, 0);
        http.set_write_timeout(5, 0);
        const httplib::Server::Handler handler = [this, which](const httplib::Request& request,
                                                               httplib::Response& response) {
            const Reply reply = exchange_.handle(which, request.method, request.path, request.body);
            response.status = reply.status;
            response.set_content(reply.body, "text/plain");
        };
        http.Post(".*", handler);
        http.Get(".*", handler);
        http.Put(".*", handler);
        http.Delete(".*", handler);
        http.Patch(".*", handler);
        const int bound =
            port == 0 ? http.bind_to_any_port(address) : (http.bind_to_port(address, port) ? port : -1);
        if (bound <= 0) {
            throw std::runtime_error(std::string("cannot listen on ") + host + " port " +
                                     std::to_string(port) + " (" + name + ")");
        }
        listener->port = bound;
        Listener* const raw = listener.get();
        raw->thread = std::thread([raw] {
            raw->http.listen_after_bind();
            raw->ended = true;
        });
        // Until it runs, a stop would not reach it.
        while (!http.is_running() && !raw->ended) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return listener;
    };
    ad_ = open(Port::Ad, adPort, "ad");
    user_ = open(Port::User, userPort, "user");
}

int HttpFront::adPort() const {
    return ad_ ? ad_->port : 0;
}

int HttpFront::userPort() const {
    return user_ ? user_->port : 0;
}

void HttpFront::stop() {
    for (auto* listener : {&ad_, &user_}) {
        if (*listener) {
            (*listener)->http.stop();
            if ((*listener)->thread.joinable()) {
                (*listener)->thread.join();
            }
            listener->reset();
        }
    }
}

}  // namespace server
