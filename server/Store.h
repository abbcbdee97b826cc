// What the command server keeps: accounts, the daily notes and the ad settings per platform and game. One
// interface with two back ends: a SQLite file (the default, for one machine) and a PostgreSQL database
// (which any number of server processes may share). Used by the exchange (from any thread at once) and
// by the administration commands.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace server {

// A database that cannot be opened, read or written. The message names the database or the statement,
// never an account id nor a password.
class StoreError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A write refused because the database is known to be gone or damaged: whatever it wrote could not be
// found again. The exchange answers 503.
class StoreUnavailable : public StoreError {
public:
    using StoreError::StoreError;
};

// How often each placement shows an ad (every n-th offer, 0 never) and which ad units to use.
struct AdSettings {
    std::string bannerUnit;
    // Menu, round, options, pause, win, game over.
    std::array<int, 6> banner = {};
    std::string insertUnit;
    // First, win, game over, end.
    std::array<int, 4> insert = {};

    bool operator==(const AdSettings& other) const;
};

struct AdRow {
    // Both empty for the default row, which answers every platform and game without a row of its own.
    std::string platform;
    std::string game;
    AdSettings settings;
};

struct Note {
    int id = 0;
    std::string text;
};

// What a back end's connections are doing, for the metrics.
struct StoreStats {
    // Connections to the database, and how many of them a request holds at this moment.
    int connections = 0;
    int inUse = 0;
    // Connections opened again after the database dropped them.
    std::uint64_t reconnects = 0;
};

class Store {
public:
    // The game ships its own notes with ids 1 to 10, so the server's continue the sequence from 11. The game
    // prunes its notes by smallest id only below 99999.
    static constexpr int kFirstNoteID = 11;
    static constexpr int kLastNoteID = 99998;
    // Notes in one reply.
    static constexpr int kNotesPerReply = 20;
    // The log-in reply reports at most a day away.
    static constexpr std::int64_t kMaxAway = 86400;
    // The layout of the tables this program reads and writes; each back end upgrades an older database to
    // it when it opens one.
    static constexpr int kSchemaVersion = 1;

    virtual ~Store() = default;

    // A new account with a fresh id from the system's random source; returns the id. Only a digest of the
    // id is kept, so the database alone does not let anyone log in as a player.
    virtual std::string createAccount(const std::string& platform, std::int64_t now) = 0;
    // Seconds since the account was last seen (0 .. kMaxAway), and marks it seen now; nothing for an
    // unknown id.
    virtual std::optional<std::int64_t> logIn(const std::string& id, std::int64_t now) = 0;
    // Marks the account seen now; false for an unknown id.
    virtual bool heartbeat(const std::string& id, std::int64_t now) = 0;
    virtual std::int64_t countAccounts() = 0;
    // Moves the last-seen time of one account (or of all, for an empty id) `seconds` into the past;
    // returns how many accounts it moved.
    virtual int backdateAccounts(const std::string& id, std::int64_t seconds) = 0;

    // Adds a note after the newest; returns its id. Throws StoreError when the ids are used up.
    virtual int addNote(const std::string& text, std::int64_t now) = 0;
    // Up to `limit` notes whose id is above `afterID`, oldest first.
    virtual std::vector<Note> notesAfter(int afterID, int limit) = 0;
    // How many notes there are. By default it reads them all; the back ends count.
    virtual std::int64_t countNotes();

    // The row for this platform and game, else the default row.
    virtual AdSettings adSettings(const std::string& platform, const std::string& game) = 0;
    virtual void setAdSettings(const std::string& platform, const std::string& game,
                               const AdSettings& settings) = 0;
    // Every row, the default first.
    virtual std::vector<AdRow> adRows() = 0;

    // Whether the database answers right now.
    virtual bool reachable() = 0;
    // Why the load balancer should send this process nothing now, in a few words fit for any client (the
    // log has the details), or nothing when all is well. By default: the database does not answer.
    virtual std::optional<std::string> healthProblem();
    // Read at any time from any thread, without waiting for a request. By default: nothing to tell.
    virtual StoreStats stats();
    // While serving: watches the database in the background, its integrity checked whole every `seconds`
    // (0 never), on top of what every write checks. The administration commands do without.
    virtual void watch(int seconds);

    // The settings of a new database's default row: the game's own built-in ones.
    static AdSettings defaultAdSettings();
};

// Whether `where` names a PostgreSQL database (a libpq connection URI) rather than a SQLite file.
bool isPostgresURI(const std::string& where);
// `where` as it may be shown: a connection URI without its password.
std::string displayName(const std::string& where);

// Opens the database `where` (a file, or a postgresql:// or postgres:// URI), creating or upgrading its
// tables. Throws StoreError.
std::unique_ptr<Store> openStore(const std::string& where);
// Checks that `where` can be reached and holds the tables of this program's schema, changing nothing;
// returns why not, or nothing when all is well.
std::optional<std::string> checkStore(const std::string& where);

// The back ends, for openStore and checkStore.
std::unique_ptr<Store> openSqliteStore(const std::string& path);
std::optional<std::string> checkSqliteStore(const std::string& path);
std::unique_ptr<Store> openPostgresStore(const std::string& uri);
std::optional<std::string> checkPostgresStore(const std::string& uri);

}  // namespace server
