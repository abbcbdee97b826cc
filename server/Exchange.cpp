#include "Exchange.h"

#include <ctime>
#include <optional>

#include "Log.h"
#include "Validate.h"
#include "data/InputStream.h"
#include "data/OutputStream.h"
#include "data/ZBase64.h"

namespace server {

namespace {

// Request and reply command numbers.
constexpr int kCreate = 1;
constexpr int kLogIn = 2;
constexpr int kHeartbeat = 3;
constexpr int kAdRefresh = 1;
constexpr int kNotes = 1;
constexpr int kCreated = 101;
constexpr int kLoggedIn = 102;
// The heartbeat has nothing to report; the game ignores every reply number it does not know.
constexpr int kHeartbeatSeen = 103;
constexpr int kAdSettings = 101;
constexpr int kNoteList = 101;
// The empty package of /rate and /share: no command, no payload.
constexpr int kEmpty = 0;

Reply fail(const int status, const char* reason) {
    return Reply{status, reason};
}

Reply package(const int cmd, const OutputStream& payload) {
    std::string bytes(static_cast<size_t>(payload.getSize()), '\0');
    payload.getBuf(bytes.data(), static_cast<unsigned>(bytes.size()));
    return Reply{200, "data=" + Exchange::encode(cmd, bytes)};
}

bool isBase64Letter(const char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' || c == '/';
}

// The game's codec takes any text and reads a stray character as zero bits, so the server checks the text
// first: groups of four letters of the alphabet, '=' only to pad the last group, CR and LF between groups.
bool isBase64(const std::string& text) {
    int letters = 0;
    bool padded = false;
    for (const char c : text) {
        if (c == '\r' || c == '\n') {
            if (letters % 4 != 0) {
                return false;
            }
            continue;
        }
        if (padded && letters % 4 == 0) {
            return false;
        }
        if (c == '=') {
            if (letters % 4 < 2) {
                return false;
            }
            padded = true;
        } else if (padded || !isBase64Letter(c)) {
            return false;
        }
        ++letters;
    }
    return letters > 0 && letters % 4 == 0;
}

// A payload read whole: no field cut short, nothing left over.
bool readWhole(const InputStream& in) {
    return !in.isOverrun() && in.available() == 0;
}

}  // namespace

Exchange::Exchange(Store& store, Clock clock) : store_(store), clock_(std::move(clock)) {
    if (!clock_) {
        clock_ = [] { return static_cast<std::int64_t>(std::time(nullptr)); };
    }
}

std::string Exchange::encode(const int cmd, const std::string& payload) {
    OutputStream out;
    out.writeInt(cmd);
    out.writeBuf(payload.data(), static_cast<int>(payload.size()));
    std::string whole(static_cast<size_t>(out.getSize()), '\0');
    out.getBuf(whole.data(), static_cast<unsigned>(whole.size()));
    return ZBase64::Encode(reinterpret_cast<const unsigned char*>(whole.data()),
                           static_cast<int>(whole.size()));
}

const char* askedName(const Asked asked) {
    static const char* const kNames[kAskedKinds] = {"create", "log_in", "heartbeat", "notes", "ad_refresh",
                                                    "rate",   "share",  "health",    "other"};
    return kNames[static_cast<int>(asked)];
}

Reply Exchange::handle(const Port port, const std::string& method, const std::string& path,
                       const std::string& body) const {
    Reply reply = answer(port, method, path, body);
    reply.asked = askedOf(port, path, reply.command);
    return reply;
}

Asked Exchange::askedOf(const Port port, const std::string& path, const int cmd) {
    if (path == "/health") {
        return Asked::Health;
    }
    if (port == Port::User) {
        if (path == "/user") {
            return cmd == kCreate      ? Asked::Create
                   : cmd == kLogIn     ? Asked::LogIn
                   : cmd == kHeartbeat ? Asked::Heartbeat
                                       : Asked::Other;
        }
        return path == "/note" && cmd == kNotes ? Asked::Notes : Asked::Other;
    }
    return path == "/ad"      ? (cmd == kAdRefresh ? Asked::AdRefresh : Asked::Other)
           : path == "/rate"  ? Asked::Rate
           : path == "/share" ? Asked::Share
                              : Asked::Other;
}

Reply Exchange::answer(const Port port, const std::string& method, const std::string& path,
                       const std::string& body) const {
    // For the load balancer, which takes a process out of rotation while its store cannot serve.
    if (path == "/health") {
        if (method != "GET" && method != "HEAD") {
            return fail(405, "only GET");
        }
        const std::optional<std::string> problem = store_.healthProblem();
        return problem ? Reply{503, *problem} : Reply{200, "ok"};
    }
    enum class Route { None, User, Note, Ad, Empty };
    Route route = Route::None;
    if (port == Port::User) {
        route = path == "/user" ? Route::User : path == "/note" ? Route::Note : Route::None;
    } else if (path == "/ad") {
        route = Route::Ad;
    } else if (path == "/rate" || path == "/share") {
        route = Route::Empty;
    }
    if (route == Route::None) {
        return fail(404, "no such path");
    }
    if (method != "POST") {
        return fail(405, "only POST");
    }
    if (body.size() > kMaxBody) {
        return fail(413, "body too large");
    }
    if (!isBase64(body)) {
        return fail(400, "body is not base64");
    }
    int count = 0;
    const std::string bytes = ZBase64::Decode(body.data(), static_cast<int>(body.size()), count);
    if (bytes.size() < 4) {
        return fail(400, "package shorter than its command number");
    }
    InputStream head;
    head.open(bytes.data(), 4);
    const int cmd = head.readInt();
    const std::string payload = bytes.substr(4);
    Reply reply;
    try {
        switch (route) {
            case Route::User:
                reply = user(cmd, payload);
                break;
            case Route::Note:
                reply = note(cmd, payload);
                break;
            case Route::Ad:
                reply = ad(cmd, payload);
                break;
            case Route::Empty:
            case Route::None:
                reply = package(kEmpty, OutputStream());
                break;
        }
    } catch (const StoreUnavailable&) {
        // The store has logged why, once; the balancer's health check hears it too.
        reply = fail(503, "database unavailable");
        reply.fault = StoreFault::Unavailable;
    } catch (const StoreError& error) {
        // The store's messages name the database and the statement, never an account id.
        logLine("storage failed: %s", error.what());
        reply = fail(500, "storage failed");
        reply.fault = StoreFault::Failed;
    }
    reply.command = cmd;
    return reply;
}

Reply Exchange::user(const int cmd, const std::string& payload) const {
    InputStream in;
    in.open(payload.data(), static_cast<int>(payload.size()));
    if (cmd == kCreate) {
        const std::string platform = in.readUTF();
        if (!readWhole(in) || !isName(platform)) {
            return fail(400, "bad account creation");
        }
        OutputStream out;
        out.writeUTF(store_.createAccount(platform, clock_()));
        return package(kCreated, out);
    }
    if (cmd == kLogIn) {
        const std::string id = in.readUTF();
        if (!readWhole(in) || !isName(id)) {
            return fail(400, "bad log-in");
        }
        const auto away = store_.logIn(id, clock_());
        if (!away) {
            return fail(404, "no such account");
        }
        OutputStream out;
        out.writeInt(static_cast<int>(*away));
        out.writeInt(0);
        return package(kLoggedIn, out);
    }
    if (cmd == kHeartbeat) {
        const std::string id = in.readUTF();
        // A game that has no account yet sends an empty id: nothing to mark.
        if (!readWhole(in) || (!id.empty() && !isName(id))) {
            return fail(400, "bad heartbeat");
        }
        if (!id.empty() && !store_.heartbeat(id, clock_())) {
            return fail(404, "no such account");
        }
        return package(kHeartbeatSeen, OutputStream());
    }
    return fail(400, "unknown command");
}

Reply Exchange::ad(const int cmd, const std::string& payload) const {
    if (cmd != kAdRefresh) {
        return fail(400, "unknown command");
    }
    InputStream in;
    in.open(payload.data(), static_cast<int>(payload.size()));
    const std::string platform = in.readUTF();
    const std::string game = in.readUTF();
    if (!readWhole(in) || !isName(platform) || !isName(game)) {
        return fail(400, "bad ad refresh");
    }
    const AdSettings settings = store_.adSettings(platform, game);
    OutputStream out;
    out.writeUTF(settings.bannerUnit);
    for (const int n : settings.banner) {
        out.writeChar(n);
    }
    out.writeUTF(settings.insertUnit);
    for (const int n : settings.insert) {
        out.writeChar(n);
    }
    return package(kAdSettings, out);
}

Reply Exchange::note(const int cmd, const std::string& payload) const {
    if (cmd != kNotes) {
        return fail(400, "unknown command");
    }
    InputStream in;
    in.open(payload.data(), static_cast<int>(payload.size()));
    const int after = in.readInt();
    if (!readWhole(in)) {
        return fail(400, "bad note request");
    }
    const std::vector<Note> notes = store_.notesAfter(after, Store::kNotesPerReply);
    OutputStream out;
    out.writeInt(static_cast<int>(notes.size()));
    for (const Note& n : notes) {
        out.writeInt(n.id);
        out.writeUTF(n.text);
    }
    return package(kNoteList, out);
}

}  // namespace server
