// The page's transport: one POST through the browser's fetch, run off the frame by the browser's event
// loop. It keeps the desktop's rules: the body posted as a form, no cookies, no redirect followed, the
// answer's body read to MAX_REPLY bytes and no further, the transfer time-out over the whole exchange. fetch
// cannot tell the connection from the wait for the answer, so the connect time-out bounds the time to the
// answer's headers: a server that takes no connections holds the queue no longer than on the desktop.
#include <emscripten/emscripten.h>

#include <cstdlib>
#include <string>

#include "net/HttpTransport.h"

namespace {

FetchDone doneCall = nullptr;

// Calls quarvel_fetch_done(ticket, reached, status, bytes, size, tooLong) once, from a later task. Logs
// nothing: the URL and the body are the game's business, and the body carries the account id.
// The body is JavaScript, which clang-format would break.
// clang-format off
EM_JS(void, quarvel_fetch, (const char* urlText, const char* bodyText, double connectMs, double transferMs,
                            double maxReply, unsigned ticket), {
    var url = UTF8ToString(urlText);
    var body = UTF8ToString(bodyText);
    var settled = false;
    var controller = typeof AbortController === "function" ? new AbortController() : null;
    var connectTimer = 0;
    var wholeTimer = 0;
    function settle(reached, status, bytes, tooLong) {
        if (settled) {
            return;
        }
        settled = true;
        clearTimeout(connectTimer);
        clearTimeout(wholeTimer);
        // Handed over once the present call has returned, so that the game's side never runs inside it.
        Promise.resolve().then(function () {
            var size = bytes ? bytes.length : 0;
            var at = size > 0 ? _malloc(size) : 0;
            if (size > 0 && !at) {
                size = 0;
            }
            if (at) {
                HEAPU8.set(bytes, at);
            }
            _quarvel_fetch_done(ticket, reached ? 1 : 0, status, at, size, tooLong ? 1 : 0);
            if (at) {
                _free(at);
            }
        });
    }
    function giveUp() {
        if (controller) {
            controller.abort();
        }
        settle(false, 0, null, false);
    }
    connectTimer = setTimeout(giveUp, connectMs);
    wholeTimer = setTimeout(giveUp, transferMs);
    var request;
    try {
        request = fetch(url, {
            method: "POST",
            body: body,
            headers: {"Content-Type": "application/x-www-form-urlencoded"},
            mode: "cors",
            credentials: "omit",
            cache: "no-store",
            redirect: "manual",
            referrerPolicy: "no-referrer",
            signal: controller ? controller.signal : undefined
        });
    } catch (e) {
        settle(false, 0, null, false);
        return;
    }
    request.then(function (response) {
        clearTimeout(connectTimer);
        if (settled) {
            return;
        }
        var status = response.status;
        var announced = Number(response.headers.get("Content-Length"));
        if (announced > maxReply) {
            if (response.body) {
                response.body.cancel().catch(function () {});
            }
            settle(true, status, null, true);
            return;
        }
        // A redirect (not followed) has no body to read.
        if (!response.body) {
            settle(true, status, null, false);
            return;
        }
        var reader = response.body.getReader();
        var parts = [];
        var total = 0;
        function next() {
            return reader.read().then(function (piece) {
                if (settled) {
                    reader.cancel().catch(function () {});
                    return;
                }
                if (piece.done) {
                    var bytes = new Uint8Array(total);
                    var at = 0;
                    for (var i = 0; i < parts.length; ++i) {
                        bytes.set(parts[i], at);
                        at += parts[i].length;
                    }
                    settle(true, status, bytes, false);
                    return;
                }
                total += piece.value.length;
                if (total > maxReply) {
                    reader.cancel().catch(function () {});
                    settle(true, status, null, true);
                    return;
                }
                parts.push(piece.value);
                return next();
            });
        }
        return next();
    }).catch(function () {
        // No network, refused, cut off, refused by the browser (another origin that the server does not
        // list, an http server under an https page): tried again after the back-off.
        settle(false, 0, null, false);
    });
});
// clang-format on

}  // namespace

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
