// The desktop's transport: one POST over libcurl's easy interface, a fresh handle per transfer, over http or
// https (whom it trusts: ServerTrust).
#include <curl/curl.h>

#include "engine/Log.h"
#include "net/HttpTransport.h"
#include "net/ServerTrust.h"

namespace {

constexpr const char* kTag = "HttpManager";

struct Receiving {
    HttpOutcome* outcome = nullptr;
    size_t maxReply = 0;
};

size_t collect(char* const bytes, const size_t size, const size_t count, void* const data) {
    Receiving* const receiving = static_cast<Receiving*>(data);
    HttpOutcome& outcome = *receiving->outcome;
    const size_t n = size * count;
    if (n > receiving->maxReply - outcome.body.size()) {
        // Anything but n ends the transfer, which is the point: the rest is not worth reading.
        outcome.tooLong = true;
        outcome.body.clear();
        return 0;
    }
    outcome.body.append(bytes, n);
    return n;
}

// The progress call-back is how a stop reaches a transfer that waits on the network.
int progress(void* const stop, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    return static_cast<const std::atomic<bool>*>(stop)->load() ? 1 : 0;
}

}  // namespace

HttpOutcome curlTransfer(const HttpTransfer& transfer, const std::atomic<bool>& stop) {
    HttpOutcome outcome;
    CURL* const handle = curl_easy_init();
    if (!handle) {
        engine::Log::write(kTag, "m_pSendHandle is init fail");
        return outcome;
    }
    Receiving receiving{&outcome, transfer.maxReply};
    curl_easy_setopt(handle, CURLOPT_HEADER, 0L);
    curl_easy_setopt(handle, CURLOPT_URL, transfer.url.c_str());
    ServerTrust::apply(handle);
    char errorText[CURL_ERROR_SIZE] = "";
    curl_easy_setopt(handle, CURLOPT_ERRORBUFFER, errorText);
    // The server is often on this machine; a proxy from the environment must not carry that traffic off it.
    curl_easy_setopt(handle, CURLOPT_NOPROXY, "localhost,127.0.0.1,::1");
    curl_easy_setopt(handle, CURLOPT_POSTFIELDS, transfer.body.c_str());
    curl_easy_setopt(handle, CURLOPT_POSTFIELDSIZE, static_cast<long>(transfer.body.size()));
    curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, collect);
    curl_easy_setopt(handle, CURLOPT_WRITEDATA, &receiving);
    curl_easy_setopt(handle, CURLOPT_TIMEOUT_MS, transfer.transferTimeoutMs);
    // Without it a server that drops the connection attempts would hold the whole queue for the time-out.
    curl_easy_setopt(handle, CURLOPT_CONNECTTIMEOUT_MS, transfer.connectTimeoutMs);
    // Signals belong to the game, not to a worker thread.
    curl_easy_setopt(handle, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(handle, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(handle, CURLOPT_XFERINFOFUNCTION, progress);
    curl_easy_setopt(handle, CURLOPT_XFERINFODATA, const_cast<std::atomic<bool>*>(&stop));

    const CURLcode code = curl_easy_perform(handle);
    curl_easy_getinfo(handle, CURLINFO_RESPONSE_CODE, &outcome.status);
    curl_easy_reset(handle);
    curl_easy_cleanup(handle);
    ServerTrust::noteOutcome(code, errorText, transfer.url);
    // A reply cut off for its length was an answer all the same: the server took the request.
    outcome.reached = code == CURLE_OK || outcome.tooLong;
    return outcome;
}
