#include "net/HttpManager.h"

#ifndef __EMSCRIPTEN__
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
#include "net/NetClock.h"
#include "net/PKG.h"
#include "net/ServerTrust.h"

namespace {

constexpr const char* kTag = "HttpManager";
constexpr char kReplyPrefix[] = "data=";
constexpr size_t kReplyPrefixLength = sizeof kReplyPrefix - 1;
constexpr long kFirstErrorStatus = 400;
constexpr long kLastStatus = 599;

SteadyNetClock steadyClock;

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

struct HttpManager::Reply {
    std::string url;
    // The request's command number.
    int cmd = 0;
    std::string body;
    bool tooLong = false;
    long status = 0;
};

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
    // The browser build has no transport yet (a page reaches a server through fetch, not libcurl).
    engine::Log::info(kTag, "the server commands are off in the browser");
#else
    std::lock_guard<std::mutex> net(lock_net);
    if (connectHreadID.joinable()) {
        return;
    }
    hookExit();
    curl_global_init(CURL_GLOBAL_DEFAULT);
    stopping = false;
    transferCount = 0;
    connectHreadID = std::thread(connectRun);
#endif
}

void HttpManager::addCmdListener(CmdListener* const listener) {
    cmdListener = listener;
}

void HttpManager::send(const std::string& url, const int cmd, const OutputStream& body) {
#ifdef __EMSCRIPTEN__
    (void)body;
    engine::Log::info(kTag, "=>[ Send= %d ]<= off in the browser, not sent to %s", cmd, url.c_str());
    return;
#endif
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
    sendReady.notify_one();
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
    sendReady.notify_all();
    if (connectHreadID.joinable()) {
        connectHreadID.join();
#ifndef __EMSCRIPTEN__
        curl_global_cleanup();
#endif
    }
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

void HttpManager::connectRun() {
    double wait = 0.0;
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
        bool delivered = false;
        {
            std::lock_guard<std::mutex> net(lock_net);
            delivered = sendHandler(first);
        }
        if (delivered) {
            std::lock_guard<std::mutex> lock(lock_send);
            sendList.pop_front();
            delete first;
            wait = 0.0;
            continue;
        }
        // The package stays first: every later one waits behind it, in order.
        wait = wait == 0.0 ? FIRST_BACK_OFF : std::min(wait * 2.0, MAX_BACK_OFF);
        if (!backOff(wait)) {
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

bool HttpManager::sendHandler(const PKG* const pkg) {
    ++transferCount;
#ifdef __EMSCRIPTEN__
    (void)pkg;
    return false;
#else
    CURL* const handle = curl_easy_init();
    if (!handle) {
        engine::Log::write(kTag, "m_pSendHandle is init fail");
        return false;
    }
    const std::string body = PKGTOBASE64(pkg);
    Reply reply;
    reply.url = pkg->url;
    reply.cmd = pkg->cmd;
    curl_easy_setopt(handle, CURLOPT_HEADER, 0L);
    curl_easy_setopt(handle, CURLOPT_URL, pkg->url.c_str());
    ServerTrust::apply(handle);
    char errorText[CURL_ERROR_SIZE] = "";
    curl_easy_setopt(handle, CURLOPT_ERRORBUFFER, errorText);
    // The server is often on this machine; a proxy from the environment must not carry that traffic off it.
    curl_easy_setopt(handle, CURLOPT_NOPROXY, "localhost,127.0.0.1,::1");
    curl_easy_setopt(handle, CURLOPT_POSTFIELDS, body.c_str());
    curl_easy_setopt(handle, CURLOPT_POSTFIELDSIZE, static_cast<long>(body.size()));
    curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, connectCallback);
    curl_easy_setopt(handle, CURLOPT_WRITEDATA, &reply);
    curl_easy_setopt(handle, CURLOPT_TIMEOUT_MS, transferTimeoutMs);
    // Without it a server that drops the connection attempts would hold the whole queue for the time-out.
    curl_easy_setopt(handle, CURLOPT_CONNECTTIMEOUT_MS, connectTimeoutMs);
    // Signals belong to the game, not to a worker thread.
    curl_easy_setopt(handle, CURLOPT_NOSIGNAL, 1L);
    // The progress call-back is how shutdown reaches a transfer that waits on the network.
    curl_easy_setopt(handle, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(handle, CURLOPT_XFERINFOFUNCTION, abortCallback);

    // The body carries the account id: the log says what was sent, never the bytes.
    engine::Log::info(kTag, "-send cmd %d to %s, %zu bytes", static_cast<int>(pkg->cmd), pkg->url.c_str(),
                      body.size());
    const CURLcode code = curl_easy_perform(handle);
    curl_easy_getinfo(handle, CURLINFO_RESPONSE_CODE, &reply.status);
    curl_easy_reset(handle);
    curl_easy_cleanup(handle);
    ServerTrust::noteOutcome(code, errorText, pkg->url);

    if (reply.tooLong) {
        // The server took the request; only its answer is refused, so it is not sent again.
        engine::Log::write(kTag, "-recv body from %s over %zu bytes, dropped", reply.url.c_str(), MAX_REPLY);
        return true;
    }
    if (code != CURLE_OK) {
        engine::Log::info(kTag, "!!!Connect Net Fail from  %s", pkg->url.c_str());
        return false;
    }
    engine::Log::info(kTag, "Success of Connected, from: %s", pkg->url.c_str());
    takeReply(reply);
    return true;
#endif
}

size_t HttpManager::connectCallback(char* const bytes, const size_t size, const size_t count,
                                    void* const data) {
    Reply* const reply = static_cast<Reply*>(data);
    const size_t n = size * count;
    if (n > MAX_REPLY - reply->body.size()) {
        // Anything but n ends the transfer, which is the point: the rest is not worth reading.
        reply->tooLong = true;
        reply->body.clear();
        return 0;
    }
    reply->body.append(bytes, n);
    return n;
}

int HttpManager::abortCallback(void*, long long, long long, long long, long long) {
    return stopping ? 1 : 0;
}

void HttpManager::takeReply(const Reply& reply) {
    std::unique_ptr<PKG> pkg(parseReply(reply.body, reply.url));
    if (!pkg) {
        // A package is a package whatever the status; without one, an error status is news for the command
        // (a log-in with an account the server no longer knows).
        if (reply.status < kFirstErrorStatus || reply.status > kLastStatus) {
            return;
        }
        engine::Log::write(kTag, "-recv status %ld from %s", reply.status, reply.url.c_str());
        pkg = std::make_unique<PKG>(reply.url, reply.cmd, nullptr, 0);
        pkg->refusal = static_cast<int>(reply.status);
    }
    pkg->url = reply.url;
    std::lock_guard<std::mutex> lock(lock_recv);
    recvList.push_back(pkg.release());
}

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
