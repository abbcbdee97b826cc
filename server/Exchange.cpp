/*
 * Turns a posted package into a store command and the result back into a package. handle() calls
 * answer(), which checks path, method, size and base64 in that order, splits off the command
 * number and passes the payload to the method for the route; that method reads its fields, checks
 * them and then asks the store. Replies of status 200 to commands are built by package(), refusals
 * by fail(), and storeGuarded() turns the store's exceptions into 503 or 500. The daily page takes
 * a shorter way, from a GET straight to the store and the renderer. Requests share the store, the
 * clock and the par search, and keep their other state in locals.
 */
#include "Exchange.h"

#include <ctime>
#include <optional>

#include "DailyPage.h"
#include "Log.h"
#include "Validate.h"
#include "data/InputStream.h"
#include "data/OutputStream.h"
#include "data/ZBase64.h"
#include "rules/DailyBoard.h"

namespace server {

namespace {

// Request and reply command numbers.
constexpr int kCreate = 1;
constexpr int kLogIn = 2;
constexpr int kHeartbeat = 3;
// Numbers start again at 1 for each path, so a command means something only together with its
// route: 1 creates an account on /user, refreshes ads on /ad, asks for notes on /note and submits
// taps on /daily. Reply numbers start again at 101 in the same way.
constexpr int kAdRefresh = 1;
constexpr int kNotes = 1;
constexpr int kCreated = 101;
constexpr int kLoggedIn = 102;
// The heartbeat has nothing to report; the game ignores every reply number it does not know.
constexpr int kHeartbeatSeen = 103;
constexpr int kAdSettings = 101;
constexpr int kNoteList = 101;
constexpr int kDailySubmit = 1;
constexpr int kDailyStandings = 2;
constexpr int kDailyRename = 3;
constexpr int kDailyTable = 101;
constexpr int kDailyRenamed = 102;
// The empty package of /rate and /share: no command, no payload.
constexpr int kEmpty = 0;

Reply fail(const int status, const char* reason) {
    return Reply{status, reason};
}

// Copies the stream's bytes into a string and lets encode() put the command number in front. The
// "data=" prefix is added here and not in encode(), since a request body goes without it.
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
    // Counts '=' as well as letters, so letters % 4 is the place within the current group.
    int letters = 0;
    bool padded = false;
    for (const char c : text) {
        if (c == '\r' || c == '\n') {
            if (letters % 4 != 0) {
                return false;
            }
            continue;
        }
        // A padded group that is full ends the text: after "QQ==" another letter is refused, while
        // line breaks still pass because they were handled above.
        if (padded && letters % 4 == 0) {
            return false;
        }
        if (c == '=') {
            // Padding can stand only in the third or fourth place, as one letter carries six bits,
            // less than a byte. "QQ==" passes; "Q===" fails at its first '=', where letters is 1.
            if (letters % 4 < 2) {
                return false;
            }
            padded = true;
        } else if (padded || !isBase64Letter(c)) {
            return false;
        }
        ++letters;
    }
    // An empty text, or one of line breaks alone, is refused here, as is a last group left short.
    return letters > 0 && letters % 4 == 0;
}

// A payload read whole: no field cut short, nothing left over.
bool readWhole(const InputStream& in) {
    // Callers read all their fields first and test once afterwards, so a field must not be acted
    // on before this has returned true.
    return !in.isOverrun() && in.available() == 0;
}

// Where a request goes, from its port and path.
enum class Route { None, User, Note, Daily, Ad, Empty };

// A path asked on the wrong port gives None and so a 404, just like an unknown one. /health is
// absent because answer() deals with it before routing.
Route routeOf(const Port port, const std::string& path) {
    if (port == Port::User) {
        return path == "/user"    ? Route::User
               : path == "/note"  ? Route::Note
               : path == "/daily" ? Route::Daily
                                  : Route::None;
    }
    if (path == "/ad") {
        return Route::Ad;
    }
    return path == "/rate" || path == "/share" ? Route::Empty : Route::None;
}

// The reply `answer` makes, or 503 or 500 for what the store could not do.
template <typename Answer>
Reply storeGuarded(Answer&& answer) {
    // Only the store's two exception types become replies; anything else thrown passes on to the
    // caller.
    try {
        return answer();
    } catch (const StoreUnavailable&) {
        // The store has logged why, once; the balancer's health check hears it too.
        Reply reply = fail(503, "database unavailable");
        reply.fault = StoreFault::Unavailable;
        return reply;
    } catch (const StoreError& error) {
        // The store's messages name the database and the statement, never an account id.
        logLine("storage failed: %s", error.what());
        Reply reply = fail(500, "storage failed");
        reply.fault = StoreFault::Failed;
        return reply;
    }
}

}  // namespace

Exchange::Exchange(Store& store, Clock clock, const ParBudget par)
    : store_(store), clock_(std::move(clock)), par_(std::make_unique<DailyPar>(par)) {
    // Calling an empty std::function throws, so a missing clock is replaced before the first
    // request can use it.
    if (!clock_) {
        clock_ = [] { return static_cast<std::int64_t>(std::time(nullptr)); };
    }
}

// The number goes first because answer() takes the first four decoded bytes as the command and the
// rest as the payload.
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
    // A switch, so that the compiler names a kind left without its name.
    switch (asked) {
        case Asked::Create:
            return "create";
        case Asked::LogIn:
            return "log_in";
        case Asked::Heartbeat:
            return "heartbeat";
        case Asked::Notes:
            return "notes";
        case Asked::AdRefresh:
            return "ad_refresh";
        case Asked::Rate:
            return "rate";
        case Asked::Share:
            return "share";
        case Asked::Health:
            return "health";
        case Asked::DailySubmit:
            return "daily_submit";
        case Asked::DailyStandings:
            return "daily_standings";
        case Asked::DailyRename:
            return "daily_rename";
        case Asked::DailyPage:
            return "daily_page";
        case Asked::Preflight:
            return "preflight";
        // Leaves the switch for the shared return below, which also covers a value outside the
        // enumeration.
        case Asked::Other:
            break;
    }
    return "other";
}

Reply Exchange::handle(const Port port, const std::string& method, const std::string& path,
                       const std::string& body) const {
    // The kind is worked out after the answer because the command number is known only once the
    // body is decoded. A request refused earlier keeps command -1, so bad base64 sent to /user
    // counts as Other, while the same sent to /rate still counts as Rate, which needs no number.
    Reply reply = answer(port, method, path, body);
    reply.asked = askedOf(port, method, path, reply.command);
    return reply;
}

// Goes by what was asked and not by how it ended: a log-in answered with 404 still counts as
// LogIn. Unknown paths and commands fall together into Other, which keeps the set of metric names
// fixed.
Asked Exchange::askedOf(const Port port, const std::string& method, const std::string& path, const int cmd) {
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
        if (path == "/daily") {
            // The method is looked at first, since a page request carries no command number.
            return method == "GET" || method == "HEAD" ? Asked::DailyPage
                   : cmd == kDailySubmit               ? Asked::DailySubmit
                   : cmd == kDailyStandings            ? Asked::DailyStandings
                   : cmd == kDailyRename               ? Asked::DailyRename
                                                       : Asked::Other;
        }
        return path == "/note" && cmd == kNotes ? Asked::Notes : Asked::Other;
    }
    return path == "/ad"      ? (cmd == kAdRefresh ? Asked::AdRefresh : Asked::Other)
           : path == "/rate"  ? Asked::Rate
           : path == "/share" ? Asked::Share
                              : Asked::Other;
}

// The checks run from cheap to costly, and each later step relies on the earlier ones: nothing is
// decoded before its size and alphabet have passed, and no command runs before its number is read.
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
    const Route route = routeOf(port, path);
    if (route == Route::None) {
        return fail(404, "no such path");
    }
    // The page for people, beside the command for the game.
    if (route == Route::Daily && (method == "GET" || method == "HEAD")) {
        return storeGuarded([&] { return dailyPage(); });
    }
    if (method != "POST") {
        return fail(405, "only POST");
    }
    // HttpFront bounds the body as well; this holds the limit for any other caller of handle(). A
    // body of exactly kMaxBody bytes is still taken.
    if (body.size() > kMaxBody) {
        return fail(413, "body too large");
    }
    if (!isBase64(body)) {
        return fail(400, "body is not base64");
    }
    int count = 0;
    const std::string bytes = ZBase64::Decode(body.data(), static_cast<int>(body.size()), count);
    // One group of four letters decodes to three bytes at most, too few for the number. "AAAAAQ=="
    // gives exactly four: a command with an empty payload.
    if (bytes.size() < 4) {
        return fail(400, "package shorter than its command number");
    }
    InputStream head;
    head.open(bytes.data(), 4);
    const int cmd = head.readInt();
    const std::string payload = bytes.substr(4);
    Reply reply = storeGuarded([&] {
        switch (route) {
            case Route::User:
                return user(cmd, payload);
            case Route::Note:
                return note(cmd, payload);
            case Route::Daily:
                return daily(cmd, payload);
            case Route::Ad:
                return ad(cmd, payload);
            // /rate and /share get the empty package whatever command and payload they sent. None
            // was answered with 404 above and is listed to complete the switch.
            case Route::Empty:
            case Route::None:
                break;
        }
        return package(kEmpty, OutputStream());
    });
    // Set on refusals and store failures too, so that the log line of a 400 or 503 still names the
    // command.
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
        // An empty result means that the store knows no such account, which is kept apart from the
        // 400 for a malformed id.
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
    // No count goes before these numbers, so how many there are, and their order, is part of the
    // format the reader must know.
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
    // The count goes first so that the reader knows how many pairs of id and text follow; the
    // store was asked for kNotesPerReply at most.
    out.writeInt(static_cast<int>(notes.size()));
    for (const Note& n : notes) {
        out.writeInt(n.id);
        out.writeUTF(n.text);
    }
    return package(kNoteList, out);
}

Reply Exchange::daily(const int cmd, const std::string& payload) const {
    InputStream in;
    in.open(payload.data(), static_cast<int>(payload.size()));
    if (cmd == kDailySubmit) {
        // The stream is handed over right after the command number, and dailySubmit() reads and
        // checks all the fields itself.
        return dailySubmit(in);
    }
    if (cmd == kDailyStandings) {
        const std::string id = in.readUTF();
        const std::int64_t day = in.readInt();
        // An empty id is allowed here, unlike in a rename: it asks for the table without an
        // account, as dailyPage() does.
        if (!readWhole(in) || (!id.empty() && !isAccountID(id))) {
            return fail(400, "bad daily standings request");
        }
        return standings(day, id);
    }
    if (cmd == kDailyRename) {
        const std::string id = in.readUTF();
        const std::string name = in.readUTF();
        if (!readWhole(in) || !isAccountID(id)) {
            return fail(400, "bad rename");
        }
        // Tested apart from the package's form, so that a player whose name breaks the rule gets a
        // reason that says so.
        if (!isPlayerName(name)) {
            return fail(400, "the name is not 3 to 16 of A-Z a-z 0-9 space - _ .");
        }
        if (!store_.renameAccount(id, name)) {
            return fail(404, "no such account");
        }
        return package(kDailyRenamed, OutputStream());
    }
    return fail(400, "unknown command");
}

// Reads id, day, name, claimed score and tap count, then two bytes per tap, row before column. The
// checks that need no replay or store come first; the score entered is the one replayed here,
// never the client's claim.
Reply Exchange::dailySubmit(InputStream& in) const {
    const std::string id = in.readUTF();
    const std::int64_t day = in.readInt();
    const std::string name = in.readUTF();
    const int claimed = in.readInt();
    const int count = in.readShort();
    // Checked before the loop, because a count read past the end of the payload cannot be relied
    // on, and a short can be negative.
    if (in.isOverrun() || count < 0) {
        return fail(400, "bad daily submission");
    }
    // Refused before its taps are read: no list is longer than a board has groups.
    if (count > daily::kMaxTaps) {
        return fail(400, "more taps than a board has groups");
    }
    std::vector<Cell> taps;
    std::string tapBytes;
    for (int i = 0; i < count; ++i) {
        const unsigned char row = in.readChar();
        const unsigned char col = in.readChar();
        // A byte above any board's side stays outside it as a Cell's small number.
        const auto side = [](const unsigned char n) {
            // A plain cast would turn a byte of 200 into -56. Capped at MAX_SIDE, it stays one
            // past the largest valid index. The raw bytes, not the capped ones, go into tapBytes
            // for the store.
            return static_cast<int8_t>(n < RulesBoard::MAX_SIDE ? n : RulesBoard::MAX_SIDE);
        };
        taps.push_back(Cell{side(row), side(col)});
        tapBytes += static_cast<char>(row);
        tapBytes += static_cast<char>(col);
    }
    // Fewer bytes than the count promised show up here as an overrun, and extra bytes as a
    // remainder; the loop itself does not stop early for either.
    if (!readWhole(in) || !isAccountID(id)) {
        return fail(400, "bad daily submission");
    }
    if (!isPlayerName(name)) {
        return fail(400, "the name is not 3 to 16 of A-Z a-z 0-9 space - _ .");
    }
    // Read once, so the day check and the time handed to the store come from the same moment.
    const std::int64_t now = clock_();
    const std::int64_t today = daily::dayOf(now);
    // With today at 20000, days 20000 and 19999 are taken, and 20001 and 19998 refused. Yesterday
    // is included so that a game submitted just after the day turns still counts.
    if (day != today && day != today - 1) {
        return fail(400, "the day is not today or yesterday");
    }
    const daily::Replay replay = daily::replayDaily(day, taps);
    if (!replay.valid) {
        // The joined text is a temporary that lives to the end of this statement, long enough for
        // the Reply to copy it into its body.
        return fail(400, ("the taps do not replay: " + replay.reason).c_str());
    }
    if (claimed != replay.score) {
        return fail(400, ("the claimed score is not the replayed " + std::to_string(replay.score)).c_str());
    }
    switch (store_.enterDaily(id, day, name, replay.score, tapBytes, now)) {
        case DailyEntry::NoAccount:
            return fail(404, "no such account");
        case DailyEntry::Taken:
            return fail(409, "already entered that day");
        case DailyEntry::Entered:
        // A repeated entry is answered like a new one, with the table, whereas Taken is a
        // conflict.
        case DailyEntry::Repeated:
            break;
    }
    // Read after the entry is stored, so that the table can show it.
    return standings(day, id);
}

Reply Exchange::standings(const std::int64_t day, const std::string& id) const {
    const std::optional<Standings> table = store_.standings(day, id, Store::kDailyTop);
    if (!table) {
        return fail(404, "no such account");
    }
    OutputStream out;
    // Both callers took the day from readInt(), so it fits back into an int.
    out.writeInt(static_cast<int>(day));
    out.writeInt(table->score);
    out.writeInt(table->rank);
    out.writeInt(table->entries);
    // The row count goes out through writeChar, not as an int like the count of notes, so
    // kDailyTop has to stay small enough for it.
    out.writeChar(static_cast<int>(table->top.size()));
    for (const DailyRow& row : table->top) {
        out.writeInt(row.rank);
        out.writeUTF(row.name);
        out.writeInt(row.score);
        out.writeBool(row.isThePlayer ? 1 : 0);
    }
    return package(kDailyTable, out);
}

Reply Exchange::dailyPage() const {
    // Taken once, so that the two tables are of neighbouring days even if the day turns between
    // the two store calls.
    const std::int64_t today = daily::dayOf(clock_());
    const std::optional<Standings> now = store_.standings(today, std::string(), Store::kDailyTop);
    const std::optional<Standings> before = store_.standings(today - 1, std::string(), Store::kDailyTop);
    // Qualified because the member function of the same name would otherwise hide the renderer.
    Reply reply{200, server::dailyPage(*now, *before, par_->find(today))};
    // HttpFront looks for "text/html" at the start of this string to add the page's security and
    // cache headers, so the beginning must stay as it is.
    reply.contentType = "text/html; charset=utf-8";
    return reply;
}

}  // namespace server
