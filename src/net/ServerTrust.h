// How the transport trusts an https server: its certificate is always checked, against the system's
// certificate authorities, or against one given file for tests (--server-ca). A refused certificate is one
// warning, not one a retry: the game plays on offline and the worker keeps trying at its back-off.
#pragma once

#include <string>

class ServerTrust {
public:
    ServerTrust() = delete;

    // The certificate authority file a test trusts in place of the system's; empty: the system's store.
    static std::string caFile;

    // Sets on a libcurl handle (passed as void* so that this header needs no libcurl) which protocols the
    // transport speaks and whom it trusts. Never turns a check off.
    static void apply(void* curlHandle);
    // After a transfer: `code` is its CURLcode, `detail` libcurl's error text. A failure of the TLS
    // handshake or the certificate logs one warning until a transfer goes through again; true when it was
    // such a failure.
    static bool noteOutcome(int code, const char* detail, const std::string& url);
    // Forgets that a warning was given (tests; the transport's init).
    static void reset();
};
