// What the command server keeps: accounts, the daily notes, the ad settings per platform and game, and the
// daily board's entries with the players' names. One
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

// An account as the administration sees it: never its id, only the id's digest.
struct Account {
    // The SHA-256 digest of the id in lower-case hex, as the game's credits screen begins to show it.
    std::string digest;
    std::string platform;
    std::int64_t created = 0;
    std::int64_t lastSeen = 0;
};

// One row of a day's table.
struct DailyRow {
    int rank = 0;
    std::string name;
    int score = 0;
    // The row of the account that asked.
    bool isThePlayer = false;
};

// A day's table as a player sees it.
struct Standings {
    std::int64_t day = 0;
    // The asking account's stored score that day and its rank (1-based), or -1 and 0 without an entry.
    int score = -1;
    int rank = 0;
    // Accounts that entered that day.
    int entries = 0;
    // The best first: by score, ties by who entered first.
    std::vector<DailyRow> top;
};

// What became of a daily entry.
enum class DailyEntry {
    Entered,
    // The account's entry of that day holds these very taps: a resend after a lost reply.
    Repeated,
    // The account already entered that day with other taps; nothing changed.
    Taken,
    NoAccount,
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
    // The fewest digits of an account's digest that name it (64 bits: no two of a few billion accounts
    // share them but by a rare chance, which removal refuses); the game's credits screen shows as many.
    static constexpr size_t kDigestDigits = 16;
    // The log-in reply reports at most a day away.
    static constexpr std::int64_t kMaxAway = 86400;
    // The layout of the tables this program reads and writes; each back end upgrades an older database to
    // it when it opens one.
    static constexpr int kSchemaVersion = 2;
    // Rows of a day's table in a reply and on the page.
    static constexpr int kDailyTop = 10;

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

    // The accounts whose digest begins with `digestPrefix` (kDigestDigits to 64 hex digits), at most two;
    // the one account is removed when exactly one matches, none when more do. Throws StoreError for a
    // shorter prefix or one that is not hex.
    virtual std::vector<Account> removeAccount(const std::string& digestPrefix) = 0;
    // Removes every account last seen before `seenBefore`; returns how many.
    virtual int pruneAccounts(std::int64_t seenBefore) = 0;

    // Adds a note after the newest; returns its id. Throws StoreError when the ids are used up.
    virtual int addNote(const std::string& text, std::int64_t now) = 0;
    // Up to `limit` notes whose id is above `afterID`, oldest first; removed notes are left out.
    virtual std::vector<Note> notesAfter(int afterID, int limit) = 0;
    // Changes the text of a note that is there; false for an id that is not (or was removed).
    virtual bool editNote(int id, const std::string& text) = 0;
    // Removes a note: its text is erased and it is never served again, while its row stays, emptied, so
    // that its id is never handed out again (a game that has it would not ask for another under that id).
    // False for an id that is not there (or was removed).
    virtual bool removeNote(int id) = 0;
    // How many notes there are (not counting removed ones). By default it reads them all; the back ends
    // count.
    virtual std::int64_t countNotes();

    // The row for this platform and game, else the default row.
    virtual AdSettings adSettings(const std::string& platform, const std::string& game) = 0;
    virtual void setAdSettings(const std::string& platform, const std::string& game,
                               const AdSettings& settings) = 0;
    // Every row, the default first.
    virtual std::vector<AdRow> adRows() = 0;

    // Enters an account's game of `day` with the score the server replayed from `taps` (2 bytes a tap, row
    // and column), and stores `name` with the account; one entry per account and day.
    virtual DailyEntry enterDaily(const std::string& id, std::int64_t day, const std::string& name, int score,
                                  const std::string& taps, std::int64_t now) = 0;
    // The day's top `top` rows and how many entered, with the account's own score and rank (none for an
    // empty id); nothing for an id that is no account.
    virtual std::optional<Standings> standings(std::int64_t day, const std::string& id, int top) = 0;
    // The name shown for the account on every day's table; false for an unknown id.
    virtual bool renameAccount(const std::string& id, const std::string& name) = 0;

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
// A consistent copy of the SQLite database `path` in `copy` (replaced whole once it is complete), taken by
// SQLite's online backup in one read transaction: every write committed before it began is in it, and
// the server goes on serving meanwhile. Returns the copy's accounts and notes. Throws StoreError.
struct BackupCount {
    std::int64_t accounts = 0;
    std::int64_t notes = 0;
};
BackupCount backupSqliteStore(const std::string& path, const std::string& copy);
// Replaces the content of the SQLite database `path` with that of the backup `copy`, which must be a
// database of this server's schema (or an older one, which serving upgrades). Throws StoreError.
BackupCount restoreSqliteStore(const std::string& path, const std::string& copy);
std::unique_ptr<Store> openPostgresStore(const std::string& uri);
std::optional<std::string> checkPostgresStore(const std::string& uri);

}  // namespace server
