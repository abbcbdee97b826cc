#include "net/ServerTrust.h"

#ifndef __EMSCRIPTEN__
#include <curl/curl.h>
#endif

#include <atomic>

#include "engine/Log.h"

namespace {

// Whether the refusal since the last delivered transfer has been told.
std::atomic<bool> told{false};

#ifndef __EMSCRIPTEN__
constexpr const char* kTag = "HttpManager";

bool isTlsFailure(const CURLcode code) {
    switch (code) {
        case CURLE_SSL_CONNECT_ERROR:
        case CURLE_PEER_FAILED_VERIFICATION:
        case CURLE_SSL_CERTPROBLEM:
        case CURLE_SSL_CIPHER:
        case CURLE_SSL_CACERT_BADFILE:
        case CURLE_SSL_ISSUER_ERROR:
        case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
        case CURLE_SSL_INVALIDCERTSTATUS:
            return true;
        default:
            return false;
    }
}
#endif

}  // namespace

std::string ServerTrust::caFile;

void ServerTrust::apply(void* const curlHandle) {
#ifdef __EMSCRIPTEN__
    (void)curlHandle;
#else
    CURL* const handle = static_cast<CURL*>(curlHandle);
    // The address chooses the scheme; nothing else (no redirect is followed, no file or other scheme).
    curl_easy_setopt(handle, CURLOPT_PROTOCOLS_STR, "http,https");
    // libcurl checks the peer and its name by default; they are set anyway so that no build's default
    // can weaken them.
    curl_easy_setopt(handle, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(handle, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!caFile.empty()) {
        curl_easy_setopt(handle, CURLOPT_CAINFO, caFile.c_str());
    }
#endif
}

bool ServerTrust::noteOutcome(const int code, const char* const detail, const std::string& url) {
#ifdef __EMSCRIPTEN__
    (void)code;
    (void)detail;
    (void)url;
    return false;
#else
    const CURLcode result = static_cast<CURLcode>(code);
    if (result == CURLE_OK) {
        told = false;
        return false;
    }
    if (!isTlsFailure(result)) {
        return false;
    }
    if (!told.exchange(true)) {
        const char* const why = detail && *detail ? detail : curl_easy_strerror(result);
        engine::Log::write(kTag, "refused the server %s: %s; playing offline, trying again later",
                           url.c_str(), why);
    }
    return true;
#endif
}

void ServerTrust::reset() {
    told = false;
}
