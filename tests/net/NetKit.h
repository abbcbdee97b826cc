// Shared by the transport and command tests: a real HTTP server of our own on loopback that answers each
// request as the test says (or holds it unanswered), a clock for the worker that moves only when told,
// the log as lines, and reply bodies built from bytes.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "data/OutputStream.h"
#include "data/ZBase64.h"
#include "engine/Log.h"
#include "net/HttpManager.h"
#include "net/NetClock.h"

namespace netkit {

using Bytes = std::vector<unsigned char>;

inline std::string base64(const Bytes& bytes) {
    return ZBase64::Encode(bytes.data(), static_cast<int>(bytes.size()));
}

inline Bytes bytesOf(const OutputStream& out) {
    std::vector<char> raw(static_cast<size_t>(out.getSize()));
    out.getBuf(raw.data(), static_cast<unsigned>(raw.size()));
    return Bytes(raw.begin(), raw.end());
}

// A reply body: "data=" and the base64 of the command number and the payload.
inline std::string replyBody(const int cmd, const OutputStream& payload = OutputStream()) {
    Bytes bytes = {static_cast<unsigned char>(cmd >> 24), static_cast<unsigned char>(cmd >> 16),
                   static_cast<unsigned char>(cmd >> 8), static_cast<unsigned char>(cmd)};
    const Bytes rest = bytesOf(payload);
    bytes.insert(bytes.end(), rest.begin(), rest.end());
    return "data=" + base64(bytes);
}

struct Request {
    std::string path;
    std::string headers;
    std::string body;
};

// What the server does with one request.
struct Answer {
    enum class Kind { Respond, Hold };
    Kind kind = Kind::Respond;
    std::string body;
    int status = 200;

    static Answer respond(std::string text) { return Answer{Kind::Respond, std::move(text), 200}; }
    // An answer with another HTTP status, such as the server's 404 to an account it does not know.
    static Answer withStatus(const int code, std::string text) {
        return Answer{Kind::Respond, std::move(text), code};
    }
    // Takes the request and never answers, until the server stops.
    static Answer hold() { return Answer{Kind::Hold, {}, 200}; }
};

// Listens on 127.0.0.1 at a port the system picks. Until start() the port is bound but not listening, so
// the game's connections are refused, as by a server that is down; start() brings it up on the same port.
class LoopbackServer {
public:
    using Handler = std::function<Answer(const Request&)>;

    LoopbackServer() {
        fd_ = socket(AF_INET, SOCK_STREAM, 0);
        const int on = 1;
        setsockopt(fd_, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
        sockaddr_in address = {};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = 0;
        bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address);
        socklen_t length = sizeof address;
        getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &length);
        port_ = ntohs(address.sin_port);
    }
    ~LoopbackServer() { stop(); }

    int port() const { return port_; }
    std::string url(const char* path) const { return "http://127.0.0.1:" + std::to_string(port_) + path; }

    void setHandler(Handler handler) {
        std::lock_guard<std::mutex> lock(mutex_);
        handler_ = std::move(handler);
    }

    void start() {
        listen(fd_, 16);
        thread_ = std::thread([this] { serve(); });
    }

    // Listens, but with a backlog that is already full and nobody accepting: connection attempts are
    // dropped unanswered, as by a black-holed host.
    void blackHole() {
        listen(fd_, 0);
        for (int i = 0; i < 4; ++i) {
            const int client = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
            sockaddr_in address = {};
            address.sin_family = AF_INET;
            address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            address.sin_port = htons(static_cast<uint16_t>(port_));
            connect(client, reinterpret_cast<sockaddr*>(&address), sizeof address);
            fillers_.push_back(client);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }

    void stop() {
        if (fd_ >= 0) {
            stopping_ = true;
            ::shutdown(fd_, SHUT_RDWR);
            if (thread_.joinable()) {
                thread_.join();
            }
            close(fd_);
            fd_ = -1;
        }
        for (const int fd : held_) {
            close(fd);
        }
        held_.clear();
        for (const int fd : fillers_) {
            close(fd);
        }
        fillers_.clear();
    }

    std::vector<Request> requests() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return requests_;
    }

    // Waits (a few seconds at most) until `count` requests have come in.
    bool waitForRequests(const size_t count) const {
        std::unique_lock<std::mutex> lock(mutex_);
        return arrived_.wait_for(lock, std::chrono::seconds(20), [&] { return requests_.size() >= count; });
    }

private:
    void serve() {
        while (!stopping_) {
            const int client = accept(fd_, nullptr, nullptr);
            if (client < 0) {
                if (stopping_) {
                    return;
                }
                continue;
            }
            timeval limit = {5, 0};
            setsockopt(client, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
            Request request;
            if (!read(client, request)) {
                close(client);
                continue;
            }
            Answer answer;
            {
                std::lock_guard<std::mutex> lock(mutex_);
                answer = handler_ ? handler_(request) : Answer::respond("");
            }
            if (answer.kind == Answer::Kind::Hold) {
                held_.push_back(client);
            }
            {
                std::lock_guard<std::mutex> lock(mutex_);
                requests_.push_back(request);
            }
            arrived_.notify_all();
            if (answer.kind == Answer::Kind::Respond) {
                const std::string reply = "HTTP/1.1 " + std::to_string(answer.status) +
                                          " Answer\r\nContent-Length: " + std::to_string(answer.body.size()) +
                                          "\r\nConnection: close\r\n\r\n" + answer.body;
                for (size_t sent = 0; sent < reply.size();) {
                    const ssize_t n = ::send(client, reply.data() + sent, reply.size() - sent, MSG_NOSIGNAL);
                    if (n <= 0) {
                        break;
                    }
                    sent += static_cast<size_t>(n);
                }
                close(client);
            }
        }
    }

    static bool read(const int client, Request& request) {
        std::string text;
        char buffer[4096];
        size_t headerEnd = std::string::npos;
        while ((headerEnd = text.find("\r\n\r\n")) == std::string::npos) {
            const ssize_t n = recv(client, buffer, sizeof buffer, 0);
            if (n <= 0) {
                return false;
            }
            text.append(buffer, static_cast<size_t>(n));
        }
        request.headers = text.substr(0, headerEnd);
        const size_t space = request.headers.find(' ');
        request.path = request.headers.substr(space + 1, request.headers.find(' ', space + 1) - space - 1);
        size_t length = 0;
        const size_t field = request.headers.find("Content-Length: ");
        if (field != std::string::npos) {
            length = std::stoul(request.headers.substr(field + 16));
        }
        if (request.headers.find("Expect: 100-continue") != std::string::npos) {
            const char go[] = "HTTP/1.1 100 Continue\r\n\r\n";
            ::send(client, go, sizeof go - 1, MSG_NOSIGNAL);
        }
        request.body = text.substr(headerEnd + 4);
        while (request.body.size() < length) {
            const ssize_t n = recv(client, buffer, sizeof buffer, 0);
            if (n <= 0) {
                return false;
            }
            request.body.append(buffer, static_cast<size_t>(n));
        }
        return true;
    }

    int fd_ = -1;
    int port_ = 0;
    std::atomic<bool> stopping_{false};
    std::thread thread_;
    std::vector<int> held_;
    std::vector<int> fillers_;
    Handler handler_;
    mutable std::mutex mutex_;
    mutable std::condition_variable arrived_;
    std::vector<Request> requests_;
};

// The worker's clock in a test: time moves only by advance(), and the test can wait until the worker has
// settled into a wait, so that every step of a back-off is seen. A wait's length is taken from the time
// when it begins, so the test holds the clock still until the worker has settled.
class VirtualNetClock : public NetClock {
public:
    // The worker may be waiting on this clock: it stops before the clock goes.
    ~VirtualNetClock() override {
        HttpManager::shutdown();
        HttpManager::setClock(nullptr);
    }

    double now() const override {
        std::lock_guard<std::mutex> lock(mutex_);
        return now_;
    }

    void waitUntil(std::condition_variable& wake, std::unique_lock<std::mutex>& lock,
                   const double until) override {
        {
            std::lock_guard<std::mutex> guard(mutex_);
            // A new deadline is a new back-off; a wake within one only waits on for the same deadline.
            if (until != until_) {
                waits_.push_back(until - now_);
                until_ = until;
            }
            parked_ = true;
        }
        parkedChanged_.notify_all();
        wake.wait(lock);
        std::lock_guard<std::mutex> guard(mutex_);
        parked_ = false;
    }

    void advance(const double seconds) {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            now_ += seconds;
        }
        HttpManager::wakeWorker();
    }

    // True when the worker waits for a time still ahead.
    bool waitingAhead() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return parked_ && until_ > now_;
    }
    // Waits (a few seconds at most) for the worker to settle into a wait that ends after now.
    bool settle() const {
        std::unique_lock<std::mutex> lock(mutex_);
        return parkedChanged_.wait_for(lock, std::chrono::seconds(20),
                                       [&] { return parked_ && until_ > now_; });
    }
    double until() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return until_;
    }
    std::vector<double> waits() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return waits_;
    }

private:
    mutable std::mutex mutex_;
    mutable std::condition_variable parkedChanged_;
    double now_ = 1000.0;
    double until_ = 0.0;
    bool parked_ = false;
    std::vector<double> waits_;
};

// The log as lines, from every thread; installed for the life of the object, which stops the worker before
// the sink goes.
class LogLines {
public:
    LogLines() {
        engine::Log::setSink([this](const std::string& tag, const std::string& line) {
            std::lock_guard<std::mutex> lock(mutex_);
            lines_.push_back(tag + ": " + line);
        });
    }
    ~LogLines() {
        HttpManager::shutdown();
        engine::Log::setSink({});
    }

    std::vector<std::string> lines() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return lines_;
    }
    bool has(const std::string& part) const {
        for (const std::string& line : lines()) {
            if (line.find(part) != std::string::npos) {
                return true;
            }
        }
        return false;
    }

private:
    mutable std::mutex mutex_;
    std::vector<std::string> lines_;
};

// Waits (a few seconds at most) for a condition another thread brings about.
inline bool eventually(const std::function<bool()>& done) {
    for (int i = 0; i < 4000; ++i) {
        if (done()) {
            return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return done();
}

inline size_t queued(std::deque<PKG*>& list, std::mutex& lock) {
    std::lock_guard<std::mutex> guard(lock);
    return list.size();
}
inline size_t sendQueued() {
    return queued(HttpManager::sendList, HttpManager::lock_send);
}
inline size_t recvQueued() {
    return queued(HttpManager::recvList, HttpManager::lock_recv);
}

}  // namespace netkit
