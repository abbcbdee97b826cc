// The page's side of the game's HTTP transport (src/net/web/FetchTransport.cpp): one POST through the
// browser's fetch, run off the frame by the browser's event loop, with the desktop's rules: the body posted
// as a form, no cookies, no redirect followed, the answer's body read to `maxReply` bytes and no further, the
// transfer time-out over the whole exchange. fetch cannot tell the connection from the wait for the answer,
// so the connect time-out bounds the time to the answer's headers. Linked into quarvel.js (--js-library).
mergeInto(LibraryManager.library, {
  $QuarvelFetch: {
    // One exchange: `settle` hands its outcome to the game once, whatever comes after.
    Exchange: function (ticket, maxReply) {
      this.ticket = ticket;
      this.maxReply = maxReply;
      this.settled = false;
      this.controller = typeof AbortController === "function" ? new AbortController() : null;
      this.timers = [];
    },

    // Calls quarvel_fetch_done(ticket, reached, status, bytes, size, tooLong) once, from a later task, so
    // that the game's side never runs inside the call that started the exchange. Logs nothing: the URL and
    // the body are the game's business, and the body carries the account id.
    settle: function (exchange, reached, status, bytes, tooLong) {
      if (exchange.settled) {
        return;
      }
      exchange.settled = true;
      exchange.timers.forEach(clearTimeout);
      Promise.resolve().then(function () {
        var size = bytes ? bytes.length : 0;
        var at = size > 0 ? _malloc(size) : 0;
        if (size > 0 && !at) {
          size = 0;
        }
        if (at) {
          HEAPU8.set(bytes, at);
        }
        _quarvel_fetch_done(exchange.ticket, reached ? 1 : 0, status, at, size, tooLong ? 1 : 0);
        if (at) {
          _free(at);
        }
      });
    },

    giveUp: function (exchange) {
      if (exchange.controller) {
        exchange.controller.abort();
      }
      QuarvelFetch.settle(exchange, false, 0, null, false);
    },

    // The answer's body, piece by piece, to its end or until it is longer than the game takes.
    readBody: function (exchange, response) {
      var status = response.status;
      var reader = response.body.getReader();
      var parts = [];
      var total = 0;
      function next() {
        return reader.read().then(function (piece) {
          if (exchange.settled) {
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
            QuarvelFetch.settle(exchange, true, status, bytes, false);
            return;
          }
          total += piece.value.length;
          if (total > exchange.maxReply) {
            reader.cancel().catch(function () {});
            QuarvelFetch.settle(exchange, true, status, null, true);
            return;
          }
          parts.push(piece.value);
          return next();
        });
      }
      return next();
    },

    answered: function (exchange, response) {
      clearTimeout(exchange.timers[0]);
      if (exchange.settled) {
        return;
      }
      var announced = Number(response.headers.get("Content-Length"));
      if (announced > exchange.maxReply) {
        if (response.body) {
          response.body.cancel().catch(function () {});
        }
        QuarvelFetch.settle(exchange, true, response.status, null, true);
        return;
      }
      // A redirect (not followed) has no body to read.
      if (!response.body) {
        QuarvelFetch.settle(exchange, true, response.status, null, false);
        return;
      }
      return QuarvelFetch.readBody(exchange, response);
    }
  },

  quarvel_fetch__deps: ["$QuarvelFetch", "malloc", "free"],
  quarvel_fetch: function (urlText, bodyText, connectMs, transferMs, maxReply, ticket) {
    var exchange = new QuarvelFetch.Exchange(ticket, maxReply);
    var giveUp = function () {
      QuarvelFetch.giveUp(exchange);
    };
    exchange.timers.push(setTimeout(giveUp, connectMs), setTimeout(giveUp, transferMs));
    var request;
    try {
      request = fetch(UTF8ToString(urlText), {
        method: "POST",
        body: UTF8ToString(bodyText),
        headers: {"Content-Type": "application/x-www-form-urlencoded"},
        mode: "cors",
        credentials: "omit",
        cache: "no-store",
        redirect: "manual",
        referrerPolicy: "no-referrer",
        signal: exchange.controller ? exchange.controller.signal : undefined
      });
    } catch (e) {
      QuarvelFetch.settle(exchange, false, 0, null, false);
      return;
    }
    request.then(function (response) {
      return QuarvelFetch.answered(exchange, response);
    }).catch(function () {
      // No network, refused, cut off, refused by the browser (another origin that the server does not
      // list, an http server under an https page): tried again after the back-off.
      QuarvelFetch.settle(exchange, false, 0, null, false);
    });
  }
});
