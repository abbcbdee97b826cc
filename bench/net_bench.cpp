// The transport's cost on the GL thread: queueing a 100-byte request against the least any queue must do
// (copy the bytes, append under a lock), and a frame's time while 100 requests wait on a black-holed
// server against the same frame with nothing queued, so that a worker stuck in a connect is seen to cost
// the frame nothing.
#include <GLES2/gl2.h>
#include <arpa/inet.h>
#include <benchmark/benchmark.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "BenchSupport.h"
#include "data/OutputStream.h"
#include "data/SystemTime.h"
#include "engine/Backend.h"
#include "engine/Log.h"
#include "graphics/GraphicsGL.h"
#include "net/CmdUser.h"
#include "net/HttpManager.h"
#include "net/PKG.h"

namespace {

std::vector<double> sendSamples, copySamples, idleFrameSamples, blockedFrameSamples;

OutputStream payload() {
    OutputStream out;
    for (int i = 0; i < 25; ++i) {
        out.writeInt(i * 7919);
    }
    return out;
}

void drain() {
    std::lock_guard<std::mutex> lock(HttpManager::lock_send);
    for (PKG* const pkg : HttpManager::sendList) {
        delete pkg;
    }
    HttpManager::sendList.clear();
}

void BM_Send(benchmark::State& state) {
    const OutputStream body = payload();
    const std::string url = "http://127.0.0.1:9/user";
    int queued = 0;
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        HttpManager::send(url, 3, body);
        if (++queued == 4096) {
            drain();
            queued = 0;
        }
    }
    bench::record(sendSamples, start, state, 1);
    drain();
}

// The least a queue of copies can do: the bytes copied into a new buffer, appended under a lock.
void BM_CopyAndAppend(benchmark::State& state) {
    const OutputStream body = payload();
    std::deque<std::vector<char>*> list;
    std::mutex lock;
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        auto* bytes = new std::vector<char>(static_cast<size_t>(body.getSize()));
        body.getBuf(bytes->data(), static_cast<unsigned>(bytes->size()));
        {
            std::lock_guard<std::mutex> guard(lock);
            list.push_back(bytes);
        }
        if (list.size() == 4096) {
            for (auto* b : list) {
                delete b;
            }
            list.clear();
        }
    }
    bench::record(copySamples, start, state, 1);
    for (auto* b : list) {
        delete b;
    }
}

// A frame of some weight: the drawing of a full screen of small rectangles, finished, then the host's
// network steps (reply hand-over, heartbeat check).
void frame() {
    GraphicsGL::setColor(40, 120, 200, 255);
    for (int i = 0; i < 400; ++i) {
        GraphicsGL::fillRect((i * 37) % 600, (i * 53) % 900, 30, 30);
    }
    GraphicsGL::flush();
    glFinish();
    HttpManager::httpRecvRun();
    CmdUser::getInstance()->sendTheartbeat();
}

void BM_FrameNothingQueued(benchmark::State& state) {
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        frame();
    }
    bench::record(idleFrameSamples, start, state, 1);
}

// Listens with a full backlog and accepts nothing: the worker's connect waits unanswered.
class BlackHole {
public:
    BlackHole() {
        fd_ = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address = {};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address);
        socklen_t length = sizeof address;
        getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &length);
        port_ = ntohs(address.sin_port);
        listen(fd_, 0);
        for (int i = 0; i < 4; ++i) {
            const int client = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
            connect(client, reinterpret_cast<sockaddr*>(&address), sizeof address);
            fillers_.push_back(client);
        }
    }
    ~BlackHole() {
        for (const int fd : fillers_) {
            close(fd);
        }
        close(fd_);
    }
    std::string url() const { return "http://127.0.0.1:" + std::to_string(port_) + "/user"; }

private:
    int fd_ = -1;
    int port_ = 0;
    std::vector<int> fillers_;
};

void BM_FrameHundredQueuedOnABlackHole(benchmark::State& state) {
    static BlackHole hole;
    HttpManager::init();
    const OutputStream body = payload();
    for (int i = 0; i < 100; ++i) {
        HttpManager::send(hole.url(), 3, body);
    }
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        frame();
    }
    bench::record(blockedFrameSamples, start, state, 1);
    HttpManager::shutdown();
}

BENCHMARK(BM_Send)->MinTime(0.2)->Repetitions(5)->Unit(benchmark::kNanosecond);
BENCHMARK(BM_CopyAndAppend)->MinTime(0.2)->Repetitions(5)->Unit(benchmark::kNanosecond);
BENCHMARK(BM_FrameNothingQueued)->MinTime(0.5)->Repetitions(5)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FrameHundredQueuedOnABlackHole)->MinTime(0.5)->Repetitions(5)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FrameNothingQueued)->MinTime(0.5)->Repetitions(5)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    // The log line of every send is formatted; where it goes is the platform's affair.
    engine::Log::setSink([](const std::string&, const std::string&) {});
    const std::unique_ptr<engine::Backend> backend = bench::openRenderer();
    SystemTime::deltaTime = 1.0f / 60.0f;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    const double send = bench::median(sendSamples);
    const double copy = bench::median(copySamples);
    const double idle = bench::median(idleFrameSamples);
    const double blocked = bench::median(blockedFrameSamples);
    std::printf("send of 100 bytes %.0f ns (goal <= 5000); copy and append %.0f ns (%.2fx)\n", send, copy,
                copy > 0 ? send / copy : 0.0);
    std::printf("frame with 100 queued on a black hole %.1f us; with nothing queued %.1f us (%.3fx)\n",
                blocked / 1000.0, idle / 1000.0, idle > 0 ? blocked / idle : 0.0);
    return 0;
}
