// The HTTP front's hold on its ports, over raw sockets on loopback: the connections one address may hold on
// a port whichever of the port's threads takes them, and a port that another listener holds.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "Exchange.h"
#include "HttpFront.h"
#include "ServerKit.h"
#include "Store.h"

namespace {

// A front over a fresh SQLite file.
struct Front {
    explicit Front(const std::string& name) {
        const std::string dir = serverkit::scratch("front-" + name);
        store = server::openStore(dir + "/server.db");
        exchange = std::make_unique<server::Exchange>(*store);
        http = std::make_unique<server::HttpFront>(*exchange);
    }
    std::unique_ptr<server::Store> store;
    std::unique_ptr<server::Exchange> exchange;
    std::unique_ptr<server::HttpFront> http;
};

// Asks /health on the connection, which stays open; whether the answer came. A connection the server
// closes unanswered reads as the end of the stream, or a reset.
bool answered(const int fd) {
    static const std::string kAsk = "GET /health HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";
    if (fd < 0 || send(fd, kAsk.data(), kAsk.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(kAsk.size())) {
        return false;
    }
    std::string got;
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (std::chrono::steady_clock::now() < until) {
        pollfd wait = {fd, POLLIN, 0};
        if (poll(&wait, 1, 100) <= 0) {
            continue;
        }
        char bytes[512];
        const ssize_t n = recv(fd, bytes, sizeof bytes, 0);
        if (n <= 0) {
            return false;
        }
        got.append(bytes, static_cast<size_t>(n));
        const size_t headersEnd = got.find("\r\n\r\n");
        if (headersEnd != std::string::npos && got.compare(headersEnd + 4, 2, "ok") == 0) {
            return got.rfind("HTTP/1.1 200", 0) == 0;
        }
    }
    return false;
}

TEST(HttpFront, OneAddressHoldsItsLimitOnEachPortWhicheverThreadTakesItsConnections) {
    constexpr unsigned kLimit = 4;
    Front front("limit");
    server::FrontLimits limits;
    limits.perAddress = kLimit;
    front.http->start("127.0.0.1", 0, 0, limits);
    const int user = front.http->userPort();

    std::vector<int> held;
    for (unsigned i = 0; i < kLimit; ++i) {
        held.push_back(serverkit::connectFrom("127.0.0.2", user));
        ASSERT_TRUE(answered(held.back())) << "connection " << i << " within the limit";
    }
    // Many more tries than the port has threads: a limit each thread kept for itself would let some in.
    int through = 0;
    for (int i = 0; i < 24; ++i) {
        const int fd = serverkit::connectFrom("127.0.0.2", user);
        through += answered(fd);
        close(fd);
    }
    EXPECT_EQ(through, 0) << "connections past the limit answered";

    // Another address has its own places, and so has the same address on the other port.
    const int other = serverkit::connectFrom("127.0.0.3", user);
    EXPECT_TRUE(answered(other));
    const int adPort = serverkit::connectFrom("127.0.0.2", front.http->adPort());
    EXPECT_TRUE(answered(adPort));

    // A connection closed gives its place back, once the server has seen it go.
    close(held.back());
    held.pop_back();
    bool again = false;
    for (int attempt = 0; attempt < 50 && !again; ++attempt) {
        const int fd = serverkit::connectFrom("127.0.0.2", user);
        again = answered(fd);
        close(fd);
        if (!again) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    }
    EXPECT_TRUE(again) << "the place of a closed connection was not given back";
    for (const int fd : held) {
        EXPECT_TRUE(answered(fd)) << "a held connection was closed";
        close(fd);
    }
    close(other);
    close(adPort);
}

TEST(HttpFront, APortAnotherListenerHoldsIsRefused) {
    Front first("first");
    first.http->start("127.0.0.1", 0, 0);
    // Another server's port, and a plain listening socket's.
    const int plain = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address = {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    ASSERT_EQ(bind(plain, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(listen(plain, 8), 0);
    ASSERT_EQ(getsockname(plain, reinterpret_cast<sockaddr*>(&address), &length), 0);
    for (const int taken : {first.http->adPort(), static_cast<int>(ntohs(address.sin_port))}) {
        SCOPED_TRACE(taken);
        Front second("second");
        EXPECT_THROW(second.http->start("127.0.0.1", taken, 0), std::runtime_error);
        EXPECT_THROW(second.http->start("127.0.0.1", 0, taken), std::runtime_error);
    }
    close(plain);
    // The first server still answers on both its ports.
    for (const int port : {first.http->adPort(), first.http->userPort()}) {
        const int fd = serverkit::connectFrom("127.0.0.1", port);
        EXPECT_TRUE(answered(fd));
        close(fd);
    }
}

}  // namespace
