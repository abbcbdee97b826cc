// The seam between the command queues (HttpManager) and the client that carries one POST: libcurl on the
// desktop, the browser's fetch in the page. A transport only moves bytes; which package goes next, what a
// reply means and how long to wait after a failure are the queues' business, the same for both.
#pragma once

#include <atomic>
#include <cstddef>
#include <string>

// One request as a transport carries it.
struct HttpTransfer {
    std::string url;
    // The request's command number (a refusal without a package is news for it).
    int cmd = 0;
    // The base64 text posted as the whole body; it carries the account id, so no transport logs it.
    std::string body;
    long connectTimeoutMs = 0;
    long transferTimeoutMs = 0;
    // A longer reply body is not read on.
    size_t maxReply = 0;
};

// What came of it.
struct HttpOutcome {
    // The server took the request and answered, whatever its status. False: not sent, or no answer (no
    // network, refused, timed out, cut off): the package is tried again later.
    bool reached = false;
    long status = 0;
    std::string body;
    // The answer was longer than maxReply: the body is empty and the rest was not read.
    bool tooLong = false;
};

#ifndef __EMSCRIPTEN__
// libcurl: blocks until the exchange ends. `stop` set during the transfer aborts it (not reached).
HttpOutcome curlTransfer(const HttpTransfer& transfer, const std::atomic<bool>& stop);
#else
// fetch: returns at once; the browser's event loop calls `done` with `ticket` when the exchange ends, never
// from inside this call.
using FetchDone = void (*)(unsigned ticket, const HttpOutcome& outcome);
void fetchTransfer(const HttpTransfer& transfer, unsigned ticket, FetchDone done);
#endif
