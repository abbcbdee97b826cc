// The command server's request path over hostile bytes: the method, path and body of one request as the
// HTTP front hands them to the exchange, which checks the base64, decodes the package and reads the
// command's fields, against a store kept in memory. Every reply is one the server may send: a known status,
// and for a 200 a reply package that decodes whole, or the daily page.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "ExchangeFuzz.h"
#include "Store.h"
#include "Validate.h"
#include "data/InputStream.h"
#include "data/ZBase64.h"

namespace {

void check(bool ok) {
    if (!ok) {
        std::abort();
    }
}

// The store's contract, without a database: a few accounts, notes numbered from the first note id, and the
// default ad row.
class MemoryStore : public server::Store {
public:
    MemoryStore() {
        seen_[exchangefuzz::kAccount] = 0;
        for (int i = 0; i < 30; ++i) {
            addNote("note " + std::to_string(i), 0);
        }
    }

    std::string createAccount(const std::string&, const std::int64_t now) override {
        const std::string id = "account-" + std::to_string(++created_);
        // Bounded, so that a long run does not grow without end.
        if (seen_.size() < 1000) {
            seen_[id] = now;
        }
        return id;
    }
    std::optional<std::int64_t> logIn(const std::string& id, const std::int64_t now) override {
        const auto found = seen_.find(id);
        if (found == seen_.end()) {
            return std::nullopt;
        }
        const std::int64_t away = now - found->second;
        found->second = now;
        return away < 0 ? 0 : away > kMaxAway ? kMaxAway : away;
    }
    bool heartbeat(const std::string& id, const std::int64_t now) override {
        const auto found = seen_.find(id);
        if (found != seen_.end()) {
            found->second = now;
        }
        return found != seen_.end();
    }
    std::int64_t countAccounts() override { return static_cast<std::int64_t>(seen_.size()); }
    int backdateAccounts(const std::string&, std::int64_t) override { return 0; }
    // The administration's: the exchange never calls them.
    std::vector<server::Account> removeAccount(const std::string&) override { return {}; }
    int pruneAccounts(std::int64_t) override { return 0; }
    bool editNote(int, const std::string&) override { return false; }
    bool removeNote(int) override { return false; }
    int addNote(const std::string& text, std::int64_t) override {
        const int id = kFirstNoteID + static_cast<int>(notes_.size());
        notes_.push_back(server::Note{id, text});
        return id;
    }
    std::vector<server::Note> notesAfter(const int afterID, const int limit) override {
        std::vector<server::Note> found;
        for (const server::Note& note : notes_) {
            if (note.id > afterID && static_cast<int>(found.size()) < limit) {
                found.push_back(note);
            }
        }
        return found;
    }
    server::AdSettings adSettings(const std::string&, const std::string&) override {
        return defaultAdSettings();
    }
    void setAdSettings(const std::string&, const std::string&, const server::AdSettings&) override {}
    std::vector<server::AdRow> adRows() override { return {server::AdRow{"", "", defaultAdSettings()}}; }
    server::DailyEntry enterDaily(const std::string& id, const std::int64_t day, const std::string& name,
                                  const int score, const std::string& taps, std::int64_t) override {
        // What the exchange hands the store has passed its checks.
        check(server::isAccountID(id) && server::isPlayerName(name) && taps.size() % 2 == 0);
        if (seen_.count(id) == 0) {
            return server::DailyEntry::NoAccount;
        }
        const auto key = std::make_pair(day, id);
        const auto found = taps_.find(key);
        if (found != taps_.end()) {
            return found->second == taps ? server::DailyEntry::Repeated : server::DailyEntry::Taken;
        }
        if (taps_.size() < 1000) {
            taps_[key] = taps;
            days_[day].push_back(server::DailyRow{0, name, score, false});
        }
        return server::DailyEntry::Entered;
    }
    std::optional<server::Standings> standings(const std::int64_t day, const std::string& id,
                                               const int top) override {
        if (!id.empty() && seen_.count(id) == 0) {
            return std::nullopt;
        }
        server::Standings out;
        out.day = day;
        const std::vector<server::DailyRow>& rows = days_[day];
        out.entries = static_cast<int>(rows.size());
        for (size_t i = 0; i < rows.size() && static_cast<int>(i) < top; ++i) {
            out.top.push_back(server::DailyRow{static_cast<int>(i) + 1, rows[i].name, rows[i].score, false});
        }
        return out;
    }
    bool renameAccount(const std::string& id, const std::string& name) override {
        check(server::isAccountID(id) && server::isPlayerName(name));
        return seen_.count(id) > 0;
    }
    bool reachable() override { return true; }

private:
    std::map<std::string, std::int64_t> seen_;
    std::map<std::pair<std::int64_t, std::string>, std::string> taps_;
    std::map<std::int64_t, std::vector<server::DailyRow>> days_;
    std::vector<server::Note> notes_;
    int created_ = 0;
};

// Replies the exchange gives: a package, a refusal, or a failed store (which this one never is).
bool knownStatus(const int status) {
    switch (status) {
        case 200:
        case 400:
        case 404:
        case 405:
        case 409:
        case 413:
            return true;
        default:
            return false;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static MemoryStore store;
    static std::int64_t now = 1'700'000'000;
    // A par found in a few playouts: the page is what is fuzzed here, not the search.
    static const server::Exchange exchange(
        store, [] { return now; }, server::ParBudget{10, std::chrono::milliseconds(1000)});
    const auto request = exchangefuzz::Request::read(data, size);
    if (!request) {
        return 0;
    }
    ++now;
    const server::Reply reply = exchange.handle(request->port, request->method, request->path, request->body);
    check(knownStatus(reply.status));
    if (reply.status != 200) {
        check(reply.body.compare(0, 5, "data=") != 0 && reply.body.size() < 64);
        return 0;
    }
    if (request->path == "/health") {
        check(reply.body == "ok");
        return 0;
    }
    if (request->path == "/daily" && request->method != "POST") {
        check(std::string(reply.contentType) == "text/html; charset=utf-8");
        check(reply.body.compare(0, 15, "<!DOCTYPE html>") == 0);
        return 0;
    }
    // A 200 answers a POST to a path of its port, with a package the game can read.
    check(request->method == "POST");
    check(reply.body.compare(0, 5, "data=") == 0);
    const std::string text = reply.body.substr(5);
    int decoded = 0;
    const std::string package = ZBase64::Decode(text.data(), static_cast<int>(text.size()), decoded);
    check(package.size() >= 4);
    check(ZBase64::Encode(reinterpret_cast<const unsigned char*>(package.data()),
                          static_cast<int>(package.size())) == text);
    InputStream in;
    in.open(package.data(), static_cast<int>(package.size()));
    const int cmd = in.readInt();
    check(cmd == 0 || cmd == 101 || cmd == 102 || cmd == 103);
    if (cmd == 101 && request->path == "/note") {
        const int count = in.readInt();
        check(count >= 0 && count <= server::Store::kNotesPerReply);
        for (int i = 0; i < count; ++i) {
            in.readInt();
            in.readUTF();
        }
        check(!in.isOverrun() && in.available() == 0);
    }
    if (cmd == 101 && request->path == "/daily") {
        in.readInt();
        in.readInt();
        in.readInt();
        in.readInt();
        const int rows = in.readChar();
        check(rows <= server::Store::kDailyTop);
        for (int i = 0; i < rows; ++i) {
            in.readInt();
            check(server::isPlayerName(in.readUTF()));
            in.readInt();
            in.readBool();
        }
        check(!in.isOverrun() && in.available() == 0);
    }
    return 0;
}
