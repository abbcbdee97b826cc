// Slow connections against the quarvel-server executable: sockets that trickle their requests a byte at a
// time, from one address and from several, while a real client's requests must still be answered, and
// the trickles must be cut at the request deadline however steadily their bytes come.
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "ServerKit.h"

using serverkit::post;
using serverkit::replyOf;
using serverkit::request;
using serverkit::RunningServer;

namespace {

using Clock = std::chrono::steady_clock;

// The server's deadline for a whole request, shortened so that the test sees it pass.
constexpr int kDeadlineSeconds = 1;
// How often each trickling socket sends its next byte, and for how long: three deadlines.
constexpr auto kTrickleEvery = std::chrono::milliseconds(100);
constexpr int kRounds = 30;
// A socket closed by the server comes back after this long, at most this many times: the attacker keeps
// its places filled without running the machine out of ports.
constexpr auto kComeBackAfter = std::chrono::milliseconds(300);
constexpr int kComebacks = 2;
// The real client's requests, and the bound on being served: a reply within this long.
constexpr int kRealRequests = 12;
constexpr long kServedWithinMs = 1000;

// The request a trickling socket sends: its headers, then a body that is never finished.
const std::string kSlowRequest =
    "POST /user HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: 4000\r\n\r\n" + std::string(4000, 'A');
const size_t kHeadersEnd = kSlowRequest.find("\r\n\r\n") + 4;

struct Slot {
    std::string source;
    int fd = -1;
    // The next byte of kSlowRequest to send.
    size_t sent = 0;
    // Whether this is still the socket opened before the client's first request.
    bool first = true;
    int comebacks = 0;
    Clock::time_point closedAt;
};

// Whether the server has closed the socket (an end of stream or a reset waiting to be read).
bool closedByServer(const int fd) {
    char byte = 0;
    const ssize_t got = recv(fd, &byte, 1, MSG_DONTWAIT);
    return got == 0 || (got < 0 && errno != EAGAIN && errno != EWOULDBLOCK);
}

// Half the sockets trickle their headers; the others send the headers at once and trickle the body.
void open(Slot& slot, const int port, const bool headersFirst) {
    slot.fd = serverkit::connectFrom(slot.source, port);
    slot.sent = 0;
    if (slot.fd >= 0 && headersFirst) {
        slot.sent = static_cast<size_t>(
            std::max<ssize_t>(0, send(slot.fd, kSlowRequest.data(), kHeadersEnd, MSG_NOSIGNAL)));
    }
}

TEST(SlowClients, TricklesFromOneAddressOrSeveralLeaveTheRestServedAndAreCutAtTheDeadline) {
    // 1,500 sockets of the attack, the client's, the server's own.
    rlimit files = {};
    getrlimit(RLIMIT_NOFILE, &files);
    files.rlim_cur = std::min<rlim_t>(files.rlim_max, 8192);
    setrlimit(RLIMIT_NOFILE, &files);
    if (files.rlim_cur < 2048) {
        QUARVEL_SKIP_WITHOUT("2048 open files (this process may open " + std::to_string(files.rlim_cur) +
                             ")");
    }
    const std::string dir = serverkit::scratch("trickle");
    RunningServer server(dir, dir + "/server.db", {"--request-timeout", std::to_string(kDeadlineSeconds)});
    ASSERT_GT(server.user, 0);

    // 1,000 sockets from one address and 500 from five more, all more than the 480 a port once took.
    std::vector<Slot> slots;
    for (int i = 0; i < 1000; ++i) {
        slots.push_back(Slot{"127.0.0.2", -1, 0, true, 0, {}});
    }
    for (int i = 0; i < 500; ++i) {
        slots.push_back(Slot{"127.0.0." + std::to_string(3 + i % 5), -1, 0, true, 0, {}});
    }
    for (size_t i = 0; i < slots.size(); ++i) {
        open(slots[i], server.user, i % 2 == 1);
        ASSERT_GE(slots[i].fd, 0) << "socket " << i << " did not connect";
    }

    int firstOpenAtEnd = 0;
    int comebacks = 0;
    std::thread attacker([&] {
        for (int round = 0; round < kRounds; ++round) {
            const Clock::time_point now = Clock::now();
            for (size_t i = 0; i < slots.size(); ++i) {
                Slot& slot = slots[i];
                if (slot.fd >= 0 && closedByServer(slot.fd)) {
                    close(slot.fd);
                    slot.fd = -1;
                    slot.first = false;
                    slot.closedAt = now;
                }
                if (slot.fd < 0 && slot.comebacks < kComebacks && now - slot.closedAt >= kComeBackAfter) {
                    ++slot.comebacks;
                    ++comebacks;
                    open(slot, server.user, i % 2 == 1);
                }
                if (slot.fd >= 0 && slot.sent < kSlowRequest.size()) {
                    slot.sent +=
                        send(slot.fd, kSlowRequest.data() + slot.sent, 1, MSG_NOSIGNAL | MSG_DONTWAIT) == 1;
                }
            }
            std::this_thread::sleep_until(now + kTrickleEvery);
        }
        for (Slot& slot : slots) {
            if (slot.fd >= 0 && closedByServer(slot.fd)) {
                slot.first = false;
            }
            firstOpenAtEnd += slot.fd >= 0 && slot.first;
        }
    });

    // The real client, from the address of its own, while the trickles go on.
    std::vector<long> statuses;
    std::vector<double> ms;
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    for (int i = 0; i < kRealRequests; ++i) {
        OutputStream create;
        create.writeUTF("google_play");
        const Clock::time_point start = Clock::now();
        const serverkit::Response response =
            post(server.user, "/user", request(1, create), "POST", kServedWithinMs);
        ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
        statuses.push_back(replyOf(response) ? response.status : 0);
        std::this_thread::sleep_for(std::chrono::milliseconds(150));
    }
    attacker.join();
    for (const Slot& slot : slots) {
        if (slot.fd >= 0) {
            close(slot.fd);
        }
    }

    const int served = static_cast<int>(std::count(statuses.begin(), statuses.end(), 200L));
    std::sort(ms.begin(), ms.end());
    std::printf(
        "served %d of %d real requests under 1,500 trickling sockets, slowest %.1f ms; %d came back\n",
        served, kRealRequests, ms.back(), comebacks);
    EXPECT_EQ(served, kRealRequests) << "answered within " << kServedWithinMs << " ms";
    // Three deadlines passed: every socket of the first wave was cut, though each sent a byte every 100 ms.
    EXPECT_EQ(firstOpenAtEnd, 0) << "sockets the trickle kept open past the deadline";
    EXPECT_EQ(post(server.ad, "/health", "", "GET").status, 200);
    EXPECT_NE(server.log().find("connections that had not sent a whole request within 1 s"),
              std::string::npos)
        << server.log();
}

}  // namespace
