// One request and its reply, apart from HTTP: decodes the posted package (base64 text of a 4-byte command
// number and its payload), runs the command against the store and encodes the reply package after
// "data=". Also renders the /daily page. Used by the HTTP front for every request, on its threads.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "DailyPar.h"
#include "Store.h"

class InputStream;

namespace server {

// The two listening ports and the paths each serves.
enum class Port { Ad, User };

// What a request asked for, as the metrics count it: a fixed set, whatever a client sends.
enum class Asked {
    Create,
    LogIn,
    Heartbeat,
    Notes,
    AdRefresh,
    Rate,
    Share,
    Health,
    DailySubmit,
    DailyStandings,
    DailyRename,
    DailyPage,
    // A browser's question before a page's cross-origin request.
    Preflight,
    Other
};
constexpr int kAskedKinds = static_cast<int>(Asked::Other) + 1;
// Its name in the metrics: "create", "log_in", ...
const char* askedName(Asked asked);

// How the store failed a request, for the metrics.
enum class StoreFault { None, Failed, Unavailable };

struct Reply {
    int status = 200;
    // "data=" and the reply package for a 200; a short reason for anything else.
    std::string body;
    // The request's command number, for the log; -1 before one was read.
    int command = -1;
    Asked asked = Asked::Other;
    StoreFault fault = StoreFault::None;
    // "text/html" for the daily page; its Content-Security-Policy allows no script.
    const char* contentType = "text/plain";
};

class Exchange {
public:
    // The longest request body taken: the game's requests are a few dozen bytes.
    static constexpr std::size_t kMaxBody = 64 * 1024;

    using Clock = std::function<std::int64_t()>;

    // Seconds of the wall clock unless told otherwise; `par` bounds the search of each day's par.
    explicit Exchange(Store& store, Clock clock = {}, ParBudget par = {});

    // Also answers GET /health on either port: 200 "ok" while the store can serve, else 503 and why. A
    // write the store refuses (its database gone or damaged) is a 503 too.
    Reply handle(Port port, const std::string& method, const std::string& path,
                 const std::string& body) const;

    // The request body for a package, as the game writes it.
    static std::string encode(int cmd, const std::string& payload);

private:
    Reply answer(Port port, const std::string& method, const std::string& path,
                 const std::string& body) const;
    // What a request asked, from where it went and its command number (-1 when none was read).
    static Asked askedOf(Port port, const std::string& method, const std::string& path, int cmd);
    Reply user(int cmd, const std::string& payload) const;
    Reply ad(int cmd, const std::string& payload) const;
    Reply note(int cmd, const std::string& payload) const;
    Reply daily(int cmd, const std::string& payload) const;
    // A day's taps, replayed and entered: the rest of the package after its command number.
    Reply dailySubmit(InputStream& in) const;
    Reply dailyPage() const;
    // The 101 reply: the day's table as the account sees it.
    Reply standings(std::int64_t day, const std::string& id) const;

    Store& store_;
    Clock clock_;
    std::unique_ptr<DailyPar> par_;
};

}  // namespace server
