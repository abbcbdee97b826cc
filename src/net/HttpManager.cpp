#include "net/HttpManager.h"

#ifdef __EMSCRIPTEN__
#include <emscripten/eventloop.h>
#else
#include <curl/curl.h>
#endif

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "data/InputStream.h"
#include "data/OutputStream.h"
#include "data/ZBase64.h"
#include "engine/Log.h"
#include "net/CmdListener.h"
#include "net/HttpTransport.h"
#include "net/NetClock.h"
#include "net/PKG.h"

namespace {

constexpr const char* kTag = "HttpManager";
constexpr char kReplyPrefix[] = "data=";
constexpr size_t kReplyPrefixLength = sizeof kReplyPrefix - 1;
constexpr long kFirstErrorStatus = 400;
constexpr long kLastStatus = 599;

SteadyNetClock steadyClock;

#ifdef __EMSCRIPTEN__
// The page's driver state; the page has one thread, so no lock guards it.
struct PageDriver {
    bool started = false;
    // The transfer under way; its answer counts only while `ticket` is still the same.
    bool fetching = false;
    unsigned ticket = 0;
    HttpTransfer transfer;
    // The back-off's timer, 0 when none waits.
    int timer = 0;
};
PageDriver page;
#endif

// What the decoder accepts as it stands: the alphabet, padding and the line breaks of long texts. Any other
// character would silently decode as zero bits, so such a reply is refused instead.
bool isBase64(const char* text, const size_t n) {
    for (size_t i = 0; i < n; ++i) {
        const char c = text[i];
        const bool good = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                          c == '+' || c == '/' || c == '=' || c == '\r' || c == '\n';
        if (!good) {
            return false;
        }
    }
    return true;
}

}  // namespace

CmdListener* HttpManager::cmdListener = nullptr;
std::deque<PKG*> HttpManager::sendList;
std::deque<PKG*> HttpManager::recvList;
std::thread HttpManager::connectHreadID;
std::mutex HttpManager::lock_net;
std::mutex HttpManager::lock_send;
std::mutex HttpManager::lock_recv;
std::condition_variable HttpManager::sendReady;
std::atomic<bool> HttpManager::stopping{false};
std::atomic<int> HttpManager::transferCount{0};
std::atomic<double> HttpManager::backOffWait{0.0};
NetClock* HttpManager::clock = &steadyClock;
long HttpManager::connectTimeoutMs = HttpManager::CONNECT_TIMEOUT_MS;
long HttpManager::transferTimeoutMs = HttpManager::TRANSFER_TIMEOUT_MS;

// A worker still running when the statics go would end the process in std::terminate, and packages still
// queued when the lists go would be lost memory: shutdown runs at exit, before the lists are destroyed.
void HttpManager::hookExit() {
    static const bool hooked = std::atexit([] { shutdown(); }) == 0;
    (void)hooked;
}

void HttpManager::init() {
#ifdef __EMSCRIPTEN__
    if (page.started) {
        return;
    }
    page.started = true;
    stopping = false;
    transferCount = 0;
    backOffWait = 0.0;
    startNext();
#else
    std::lock_guard<std::mutex> net(lock_net);
    if (connectHreadID.joinable()) {
        return;
    }
    hookExit();
    curl_global_init(CURL_GLOBAL_DEFAULT);
    stopping = false;
    transferCount = 0;
    backOffWait = 0.0;
    connectHreadID = std::thread(connectRun);
#endif
}

void HttpManager::addCmdListener(CmdListener* const listener) {
    cmdListener = listener;
}

void HttpManager::send(const std::string& url, const int cmd, const OutputStream& body) {
    hookExit();
    engine::Log::info(kTag, "=>[ Send= %d ]<=", cmd);
    const int len = body.getSize();
    PKG* pkg = nullptr;
    if (len > 0) {
        std::string bytes(static_cast<size_t>(len), '\0');
        body.getBuf(bytes.data(), static_cast<unsigned>(len));
        pkg = new PKG(url, cmd, bytes.data(), len);
    } else {
        pkg = new PKG(url, cmd, nullptr, 0);
    }
    {
        std::lock_guard<std::mutex> lock(lock_send);
        sendList.push_back(pkg);
    }
#ifdef __EMSCRIPTEN__
    startNext();
#else
    sendReady.notify_one();
#endif
}

void HttpManager::httpRecvRun() {
    if (!cmdListener) {
        return;
    }
    PKG* pkg = nullptr;
    {
        std::lock_guard<std::mutex> lock(lock_recv);
        if (recvList.empty()) {
            return;
        }
        pkg = recvList.front();
        recvList.pop_front();
    }
    if (pkg->refusal != 0) {
        cmdListener->refused(pkg->url, pkg->cmd, pkg->refusal);
    } else {
        InputStream payload;
        payload.open(pkg->data, pkg->len);
        cmdListener->recv(pkg->url, pkg->cmd, payload);
    }
    delete pkg;
}

void HttpManager::shutdown() {
    {
        std::lock_guard<std::mutex> lock(lock_send);
        stopping = true;
    }
#ifdef __EMSCRIPTEN__
    page.started = false;
    // A fetch under way goes on in the browser, but its answer no longer belongs to anything.
    ++page.ticket;
    page.fetching = false;
    if (page.timer != 0) {
        emscripten_clear_timeout(page.timer);
        page.timer = 0;
    }
#else
    sendReady.notify_all();
    if (connectHreadID.joinable()) {
        connectHreadID.join();
        curl_global_cleanup();
    }
#endif
    std::lock_guard<std::mutex> sendLock(lock_send);
    std::lock_guard<std::mutex> recvLock(lock_recv);
    for (PKG* const pkg : sendList) {
        delete pkg;
    }
    sendList.clear();
    for (PKG* const pkg : recvList) {
        delete pkg;
    }
    recvList.clear();
}

size_t HttpManager::sendQueued() {
    std::lock_guard<std::mutex> lock(lock_send);
    return sendList.size();
}

size_t HttpManager::recvQueued() {
    std::lock_guard<std::mutex> lock(lock_recv);
    return recvList.size();
}

std::string HttpManager::PKGTOBASE64(const PKG* const pkg) {
    std::string bytes(4 + static_cast<size_t>(std::max(pkg->len, 0)), '\0');
    const uint32_t cmd = static_cast<uint32_t>(pkg->cmd);
    for (int i = 0; i < 4; ++i) {
        bytes[static_cast<size_t>(i)] = static_cast<char>((cmd >> (24 - 8 * i)) & 0xFF);
    }
    if (pkg->len > 0) {
        std::memcpy(bytes.data() + 4, pkg->data, static_cast<size_t>(pkg->len));
    }
    return ZBase64::Encode(reinterpret_cast<const unsigned char*>(bytes.data()),
                           static_cast<int>(bytes.size()));
}

PKG* HttpManager::BASE64TOPKG(const std::string& text) {
    if (text.size() > MAX_REPLY) {
        return nullptr;
    }
    int count = 0;
    const std::string bytes = ZBase64::Decode(text.data(), static_cast<int>(text.size()), count);
    if (bytes.size() < 4) {
        return nullptr;
    }
    uint32_t cmd = 0;
    for (size_t i = 0; i < 4; ++i) {
        cmd = (cmd << 8) | static_cast<unsigned char>(bytes[i]);
    }
    return new PKG(std::string(), static_cast<int32_t>(cmd), bytes.data() + 4,
                   static_cast<int>(bytes.size() - 4));
}

void HttpManager::setClock(NetClock* const newClock) {
    clock = newClock ? newClock : &steadyClock;
}

void HttpManager::wakeWorker() {
    {
        // Taken so that a wake between the worker's look at the clock and its wait is not lost.
        std::lock_guard<std::mutex> lock(lock_send);
    }
    sendReady.notify_all();
}

void HttpManager::setTimeouts(const long connectMs, const long transferMs) {
    connectTimeoutMs = connectMs;
    transferTimeoutMs = transferMs;
}

HttpTransfer HttpManager::transferOf(const PKG* const first) {
    ++transferCount;
    HttpTransfer transfer;
    transfer.url = first->url;
    transfer.cmd = first->cmd;
    transfer.body = PKGTOBASE64(first);
    transfer.connectTimeoutMs = connectTimeoutMs;
    transfer.transferTimeoutMs = transferTimeoutMs;
    transfer.maxReply = MAX_REPLY;
    // The body carries the account id: the log says what was sent, never the bytes.
    engine::Log::info(kTag, "-send cmd %d to %s, %zu bytes", transfer.cmd, transfer.url.c_str(),
                      transfer.body.size());
    return transfer;
}

double HttpManager::finishTransfer(const HttpTransfer& transfer, const HttpOutcome& outcome) {
    if (!outcome.reached) {
        engine::Log::info(kTag, "!!!Connect Net Fail from  %s", transfer.url.c_str());
        // The package stays first: every later one waits behind it, in order.
        const double last = backOffWait;
        const double wait = last == 0.0 ? FIRST_BACK_OFF : std::min(last * 2.0, MAX_BACK_OFF);
        backOffWait = wait;
        return wait;
    }
    if (outcome.tooLong) {
        // The server took the request; only its answer is refused, so it is not sent again.
        engine::Log::write(kTag, "-recv body from %s over %zu bytes, dropped", transfer.url.c_str(),
                           MAX_REPLY);
    } else {
        engine::Log::info(kTag, "Success of Connected, from: %s", transfer.url.c_str());
        takeReply(transfer, outcome);
    }
    {
        // Only the GL thread's send appends, and nothing else removes: the first is the one just sent.
        std::lock_guard<std::mutex> lock(lock_send);
        if (!sendList.empty()) {
            delete sendList.front();
            sendList.pop_front();
        }
    }
    backOffWait = 0.0;
    return 0.0;
}

void HttpManager::takeReply(const HttpTransfer& transfer, const HttpOutcome& outcome) {
    std::unique_ptr<PKG> pkg(parseReply(outcome.body, transfer.url));
    if (!pkg) {
        // A package is a package whatever the status; without one, an error status is news for the command
        // (a log-in with an account the server no longer knows).
        if (outcome.status < kFirstErrorStatus || outcome.status > kLastStatus) {
            return;
        }
        engine::Log::write(kTag, "-recv status %ld from %s", outcome.status, transfer.url.c_str());
        pkg = std::make_unique<PKG>(transfer.url, transfer.cmd, nullptr, 0);
        pkg->refusal = static_cast<int>(outcome.status);
    }
    pkg->url = transfer.url;
    std::lock_guard<std::mutex> lock(lock_recv);
    recvList.push_back(pkg.release());
}

#ifdef __EMSCRIPTEN__

void HttpManager::startNext() {
    if (!page.started || stopping || page.fetching || page.timer != 0) {
        return;
    }
    const PKG* first = nullptr;
    {
        std::lock_guard<std::mutex> lock(lock_send);
        if (sendList.empty()) {
            return;
        }
        first = sendList.front();
    }
    page.fetching = true;
    page.transfer = transferOf(first);
    fetchTransfer(page.transfer, ++page.ticket, &HttpManager::fetched);
}

void HttpManager::fetched(const unsigned ticket, const HttpOutcome& outcome) {
    if (!page.fetching || ticket != page.ticket) {
        return;
    }
    page.fetching = false;
    const double wait = finishTransfer(page.transfer, outcome);
    if (wait > 0.0) {
        page.timer = emscripten_set_timeout(&HttpManager::backOffEnded, wait * 1000.0, nullptr);
        return;
    }
    startNext();
}

void HttpManager::backOffEnded(void*) {
    page.timer = 0;
    startNext();
}

#else

void HttpManager::connectRun() {
    for (;;) {
        const PKG* first = nullptr;
        {
            std::unique_lock<std::mutex> lock(lock_send);
            sendReady.wait(lock, [] { return stopping.load() || !sendList.empty(); });
            if (stopping) {
                return;
            }
            // Only the GL thread's send appends, and nothing else removes: the package stays valid.
            first = sendList.front();
        }
        const HttpTransfer transfer = transferOf(first);
        HttpOutcome outcome;
        {
            std::lock_guard<std::mutex> net(lock_net);
            outcome = curlTransfer(transfer, stopping);
        }
        if (stopping) {
            return;
        }
        const double wait = finishTransfer(transfer, outcome);
        if (wait > 0.0 && !backOff(wait)) {
            return;
        }
    }
}

bool HttpManager::backOff(const double seconds) {
    std::unique_lock<std::mutex> lock(lock_send);
    const double until = clock->now() + seconds;
    for (;;) {
        if (stopping) {
            return false;
        }
        if (clock->now() >= until) {
            return true;
        }
        clock->waitUntil(sendReady, lock, until);
    }
}

#endif

PKG* HttpManager::parseReply(const std::string& body, const std::string& url) {
    if (body.compare(0, kReplyPrefixLength, kReplyPrefix) != 0 ||
        !isBase64(body.data() + kReplyPrefixLength, body.size() - kReplyPrefixLength)) {
        engine::Log::write(kTag, "-error connectCallback data no base64 ! (%zu bytes from %s)", body.size(),
                           url.c_str());
        return nullptr;
    }
    PKG* const pkg = BASE64TOPKG(body.substr(kReplyPrefixLength));
    if (!pkg) {
        engine::Log::info(kTag, "-recv body Nothing.");
        return nullptr;
    }
    engine::Log::info(kTag, "-recv cmd %d from %s, %d bytes", static_cast<int>(pkg->cmd), url.c_str(),
                      pkg->len);
    return pkg;
}
