// The page's transport: one POST through the browser's fetch, run off the frame by the browser's event
// loop (web/fetch.js). It keeps the desktop's rules: the body posted as a form, no cookies, no redirect
// followed, the answer's body read to MAX_REPLY bytes and no further, the transfer time-out over the whole
// exchange. fetch cannot tell the connection from the wait for the answer, so the connect time-out bounds the
// time to the answer's headers: a server that takes no connections holds the queue no longer than on the
// desktop.
#include <emscripten/emscripten.h>

#include <cstdlib>
#include <string>

#include "net/HttpTransport.h"

namespace {

FetchDone doneCall = nullptr;

}  // namespace

// The page's side (web/fetch.js): calls quarvel_fetch_done(ticket, ...) once, from a later task.
extern "C" void quarvel_fetch(const char* urlText, const char* bodyText, double connectMs, double transferMs,
                              double maxReply, unsigned ticket);

extern "C" EMSCRIPTEN_KEEPALIVE void quarvel_fetch_done(const unsigned ticket, const int reached,
                                                        const int status, const char* const bytes,
                                                        const int size, const int tooLong) {
    HttpOutcome outcome;
    outcome.reached = reached != 0;
    outcome.status = status;
    outcome.tooLong = tooLong != 0;
    if (bytes != nullptr && size > 0) {
        outcome.body.assign(bytes, static_cast<size_t>(size));
    }
    if (doneCall != nullptr) {
        doneCall(ticket, outcome);
    }
}

void fetchTransfer(const HttpTransfer& transfer, const unsigned ticket, const FetchDone done) {
    doneCall = done;
    quarvel_fetch(transfer.url.c_str(), transfer.body.c_str(), static_cast<double>(transfer.connectTimeoutMs),
                  static_cast<double>(transfer.transferTimeoutMs), static_cast<double>(transfer.maxReply),
                  ticket);
}
