// The PostgreSQL back end, through libpq. Any number of server processes may share one database: each
// keeps nothing but a pool of connections, every write is one transaction of the database's own, and
// whatever must not happen twice at once (a note id, a log-in's time away) is settled by the database's
// locks. A connection the database dropped (it restarted, say) is opened again on its next use. The URI
// may name several hosts (a primary and its standbys): a connection is only ever made to the one that takes
// writes, so after a standby is promoted the next connection finds it by itself.
#include <libpq-fe.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <unordered_set>
#include <vector>

#include "Log.h"
#include "PostgresConnection.h"
#include "Store.h"
#include "StoreSupport.h"

namespace server {

namespace {

using postgres::bytes;
using postgres::Connection;
using postgres::Lost;
using postgres::number;
using postgres::Param;
using postgres::Result;
using postgres::text;

// Connections per process; a request holds one only for its statement.
constexpr size_t kConnections = 8;
// Taken while a process creates or upgrades the schema, so that processes starting together do it once.
constexpr long long kSchemaLock = 0x717561727665;

// Version 1, run as one text inside the transaction of upgrade(). Note ids are bounded here by the
// CHECK, and addNote() turns its refusal into the message that no ids are left. An empty note text
// marks a removed note, which is why the row stays. The key of ad_settings is what the ON CONFLICT
// in writeAdSettings() relies on.
constexpr const char* kSchema = R"(
CREATE TABLE IF NOT EXISTS accounts (
    digest BYTEA PRIMARY KEY,
    platform TEXT NOT NULL,
    created BIGINT NOT NULL,
    last_seen BIGINT NOT NULL
);
CREATE TABLE IF NOT EXISTS notes (
    id INTEGER PRIMARY KEY CHECK (id BETWEEN 11 AND 99998),
    text TEXT NOT NULL,
    added BIGINT NOT NULL
);
CREATE TABLE IF NOT EXISTS ad_settings (
    platform TEXT NOT NULL,
    game TEXT NOT NULL,
    banner_unit TEXT NOT NULL,
    banner_menu INTEGER NOT NULL CHECK (banner_menu BETWEEN 0 AND 255),
    banner_round INTEGER NOT NULL CHECK (banner_round BETWEEN 0 AND 255),
    banner_options INTEGER NOT NULL CHECK (banner_options BETWEEN 0 AND 255),
    banner_pause INTEGER NOT NULL CHECK (banner_pause BETWEEN 0 AND 255),
    banner_win INTEGER NOT NULL CHECK (banner_win BETWEEN 0 AND 255),
    banner_over INTEGER NOT NULL CHECK (banner_over BETWEEN 0 AND 255),
    insert_unit TEXT NOT NULL,
    insert_first INTEGER NOT NULL CHECK (insert_first BETWEEN 0 AND 255),
    insert_win INTEGER NOT NULL CHECK (insert_win BETWEEN 0 AND 255),
    insert_over INTEGER NOT NULL CHECK (insert_over BETWEEN 0 AND 255),
    insert_end INTEGER NOT NULL CHECK (insert_end BETWEEN 0 AND 255),
    PRIMARY KEY (platform, game)
);
)";

// Version 2: the daily board. Ties rank by `seq`, which the database hands out, whichever process inserts.
constexpr const char* kDailySchema = R"(
ALTER TABLE accounts ADD COLUMN name TEXT;
CREATE TABLE daily_entries (
    seq BIGINT GENERATED ALWAYS AS IDENTITY PRIMARY KEY,
    day BIGINT NOT NULL,
    digest BYTEA NOT NULL REFERENCES accounts (digest),
    score INTEGER NOT NULL,
    taps BYTEA NOT NULL,
    entered BIGINT NOT NULL,
    UNIQUE (day, digest)
);
CREATE INDEX daily_entries_rank ON daily_entries (day, score DESC, seq);
)";

// Each step brings the schema from its index to the next version.
const char* const kSteps[] = {kSchema, kDailySchema};
// upgrade() indexes kSteps from the stored version up to kSchemaVersion - 1, so a step added
// without raising the version, or the reverse, stops the build here instead of skipping a step or
// reading past the array.
static_assert(sizeof kSteps / sizeof kSteps[0] == Store::kSchemaVersion, "one step per version");

// The SQLSTATE PostgreSQL gives when a CHECK constraint refuses a row. In addNote() the constraint
// that can do so is the id range of the notes table.
constexpr const char* kCheckViolation = "23514";

// Reads twelve neighbouring columns starting at `first`: the banner unit, six banner numbers, the
// insert unit, four insert numbers. With first = 2, as adRows() passes, the banner unit is column
// 2, its numbers 3 to 8, the insert unit 9 and its numbers 10 to 13. kAdColumns and the values
// bound in writeAdSettings() must keep this same order.
AdSettings adSettingsOf(const Result& result, const int row, const int first) {
    AdSettings settings;
    settings.bannerUnit = result.text(row, first);
    for (int i = 0; i < 6; ++i) {
        settings.banner[static_cast<size_t>(i)] = static_cast<int>(result.integer(row, first + 1 + i));
    }
    settings.insertUnit = result.text(row, first + 7);
    for (int i = 0; i < 4; ++i) {
        settings.insert[static_cast<size_t>(i)] = static_cast<int>(result.integer(row, first + 8 + i));
    }
    return settings;
}

// Returns 0 for a database that has no schema_version table. to_regclass answers NULL for a
// missing table where a plain SELECT would fail, and a failed statement would abort the
// transaction upgrade() calls this in.
int schemaVersion(Connection& connection) {
    const Result table =
        connection.run("schema_table", "SELECT to_regclass('schema_version') IS NOT NULL", {});
    if (table.text(0, 0) != "t") {
        return 0;
    }
    // max() over an empty table is NULL, which would reach integer() as an empty text and throw;
    // coalesce makes it version 0.
    const Result version =
        connection.run("schema_version", "SELECT coalesce(max(version), 0) FROM schema_version", {});
    return static_cast<int>(version.integer(0, 0));
}

// Every operation that asks the database hands a job to use(), which lends it a locked connection
// and may run it a second time after a lost connection. A job must therefore start from a clean
// slate: it assigns its result, or clears what it appends to, before filling it. Values computed
// outside the job, such as a digest, stay the same for both runs.
class PostgresStore final : public Store {
public:
    // The pool's connections are created closed. The upgrade opens the one that use() picks, and
    // the others connect when they are first chosen, so a bad URI or an unusable schema shows
    // here, before any request is served.
    explicit PostgresStore(const std::string& uri) {
        for (size_t i = 0; i < kConnections; ++i) {
            pool_.push_back(std::make_unique<Connection>(uri));
        }
        try {
            use([&](Connection& connection) { upgrade(connection); });
        } catch (const StoreError& error) {
            throw StoreError("cannot use the database " + displayName(uri) + ": " + error.what());
        }
    }

    // Returns the plain id, of which the table keeps just the digest, so this is the one moment it
    // can be handed out. A conflict makes the insert change 0 rows rather than fail, and the loop
    // then draws another id, up to four in all.
    std::string createAccount(const std::string& platform, const std::int64_t now) override {
        // The digest is the key: a repeated id (never seen, at 128 bits) is refused by the table, in
        // whichever process drew it, and drawn again.
        for (int attempt = 0; attempt < 4; ++attempt) {
            const std::string id = randomAccountID();
            const std::string key = accountDigest(id);
            bool made = false;
            use([&](Connection& connection) {
                // $3 fills both created and last_seen, so the first log-in measures its time away
                // from the creation.
                made = connection
                           .run("create",
                                "INSERT INTO accounts (digest, platform, created, last_seen) "
                                "VALUES ($1, $2, $3, $3) ON CONFLICT (digest) DO NOTHING",
                                {bytes(key), text(platform), number(now)})
                           .changed() == 1;
            });
            if (made) {
                return id;
            }
        }
        throw StoreError("no fresh account id could be drawn");
    }

    // Gives the seconds since the account was last seen and marks it seen at `now`, or nullopt
    // when no account has this id. The old time comes out of the `old` subquery, because a plain
    // RETURNING last_seen would give the new value.
    std::optional<std::int64_t> logIn(const std::string& id, const std::int64_t now) override {
        const std::string key = accountDigest(id);
        bool found = false;
        std::int64_t before = 0;
        // One statement: the row is locked while its old time is read and the new one written, so that two
        // log-ins never both report the same time away.
        use([&](Connection& connection) {
            const Result result = connection.run(
                "log_in",
                "WITH old AS (SELECT digest, last_seen FROM accounts WHERE digest = $1 FOR UPDATE) "
                "UPDATE accounts SET last_seen = $2 FROM old WHERE accounts.digest = old.digest "
                "RETURNING old.last_seen",
                {bytes(key), number(now)});
            found = result.rows() > 0;
            before = found ? result.integer(0, 0) : 0;
        });
        if (!found) {
            return std::nullopt;
        }
        // Kept within 0 and kMaxAway. With 1000 stored, a log-in at 1600 gives 600, and one at
        // 900, from a clock running behind, gives 0 instead of -100.
        const std::int64_t away = now - before;
        return away < 0 ? 0 : away > kMaxAway ? kMaxAway : away;
    }

    // Moves last_seen forward without reporting time away, so a later log-in counts from the last
    // heartbeat: a log-in at 1000, a heartbeat at 1500 and a log-in at 1600 give 100 away. False
    // means that no account has this id.
    bool heartbeat(const std::string& id, const std::int64_t now) override {
        const std::string key = accountDigest(id);
        bool seen = false;
        use([&](Connection& connection) {
            seen = connection
                       .run("heartbeat", "UPDATE accounts SET last_seen = $2 WHERE digest = $1",
                            {bytes(key), number(now)})
                       .changed() > 0;
        });
        return seen;
    }

    // Removed notes are still rows, with an empty text, and are left out of the count.
    std::int64_t countNotes() override {
        std::int64_t count = 0;
        use([&](Connection& connection) {
            count = connection.run("count_notes", "SELECT count(*) FROM notes WHERE text <> ''", {})
                        .integer(0, 0);
        });
        return count;
    }

    // Answers from this process alone, without a statement to the database. The pool does not
    // change after construction, so it is walked without a lock of its own; the connections are
    // looked at one after another, so inUse is a close figure rather than one exact moment.
    StoreStats stats() override {
        StoreStats stats;
        stats.connections = static_cast<int>(pool_.size());
        // A connection whose lock is held serves a request; looking takes the lock for no longer than that.
        for (const auto& connection : pool_) {
            if (connection->mutex.try_lock()) {
                connection->mutex.unlock();
            } else {
                ++stats.inUse;
            }
        }
        stats.reconnects = reconnects_.load(std::memory_order_relaxed);
        return stats;
    }

    std::int64_t countAccounts() override {
        std::int64_t count = 0;
        use([&](Connection& connection) {
            count = connection.run("count", "SELECT count(*) FROM accounts", {}).integer(0, 0);
        });
        return count;
    }

    // Shifts last_seen into the past, so that the next log-in reports that much more time away, up
    // to kMaxAway: a stored 5000 moved by 3600 becomes 1400. An empty id means every account.
    // Returns how many rows moved, 0 for an unknown id.
    int backdateAccounts(const std::string& id, const std::int64_t seconds) override {
        int moved = 0;
        use([&](Connection& connection) {
            // The two texts need two names: Connection::run() prepares a name once per connection
            // and from then on ignores the text passed with it.
            moved = id.empty() ? connection
                                     .run("backdate_all", "UPDATE accounts SET last_seen = last_seen - $1",
                                          {number(seconds)})
                                     .changed()
                               : connection
                                     .run("backdate_one",
                                          "UPDATE accounts SET last_seen = last_seen - $1 WHERE digest = $2",
                                          {number(seconds), bytes(accountDigest(id))})
                                     .changed();
        });
        return moved;
    }

    // Removes an account when exactly one digest starts with the prefix. The caller tells the
    // cases apart by the size of the answer: none found, one found and removed, or two, meaning
    // the prefix is ambiguous and nothing was deleted. LIMIT 2 is enough to know that, so with two
    // the list need not be complete.
    std::vector<Account> removeAccount(const std::string& digestPrefix) override {
        const DigestRange range = digestRange(digestPrefix);
        std::vector<Account> found;
        use([&](Connection& connection) {
            // A second run of the job would otherwise append to the rows of the first, and one
            // matching account would look like two.
            found.clear();
            connection.transaction([&] {
                // The rows are locked while they are counted, so that the one removed is the one found.
                const Result result =
                    range.high
                        ? connection.run(
                              "find_accounts",
                              "SELECT encode(digest, 'hex'), platform, created, last_seen "
                              "FROM accounts WHERE digest >= $1 AND digest < $2 ORDER BY digest LIMIT 2 "
                              "FOR UPDATE",
                              {bytes(range.low), bytes(*range.high)})
                        : connection.run(
                              "find_accounts_top",
                              "SELECT encode(digest, 'hex'), platform, created, last_seen "
                              "FROM accounts WHERE digest >= $1 ORDER BY digest LIMIT 2 FOR UPDATE",
                              {bytes(range.low)});
                // The digests come back as hex text, the form Account carries, which is why the
                // deletes below turn them back with decode().
                for (int row = 0; row < result.rows(); ++row) {
                    found.push_back(Account{result.text(row, 0), result.text(row, 1), result.integer(row, 2),
                                            result.integer(row, 3)});
                }
                // The order of the two deletes matters: daily_entries references accounts without
                // a cascade, so deleting the account first would be refused while it still has
                // entries.
                if (found.size() == 1) {
                    // The account's entries on the daily board, with the name they show, go with it.
                    connection.run("remove_entries",
                                   "DELETE FROM daily_entries WHERE digest = decode($1, 'hex')",
                                   {text(found[0].digest)});
                    connection.run("remove_account", "DELETE FROM accounts WHERE digest = decode($1, 'hex')",
                                   {text(found[0].digest)});
                }
            });
        });
        return found;
    }

    // Removes accounts last seen strictly before `seenBefore`; one seen at exactly that time
    // stays. The foreign key is checked at the end of the statement, when the entries are gone
    // too, so both deletes can share it. The count returned is of accounts, not of their entries.
    int pruneAccounts(const std::int64_t seenBefore) override {
        int removed = 0;
        use([&](Connection& connection) {
            // One statement, so that the accounts whose entries go are the ones that go: an account seen
            // meanwhile keeps both.
            removed =
                connection
                    .run("prune_accounts",
                         "WITH gone AS (SELECT digest FROM accounts WHERE last_seen < $1 FOR UPDATE), "
                         "entries AS (DELETE FROM daily_entries WHERE digest IN (SELECT digest FROM gone)) "
                         "DELETE FROM accounts WHERE digest IN (SELECT digest FROM gone)",
                         {number(seenBefore)})
                    .changed();
        });
        return removed;
    }

    // The new id is one above the highest in the table, or kFirstNoteID when the table is empty.
    // Removed notes keep their rows and so still count: if 40 is the highest and was removed, the
    // next note is 41. The lock has to come before max(id) is read, or two writers could compute
    // the same id. A client reading on from the last id it saw thus cannot miss a lower one that
    // commits later.
    int addNote(const std::string& text, const std::int64_t now) override {
        int id = 0;
        use([&](Connection& connection) {
            connection.transaction([&] {
                // Writers of notes take turns (readers do not wait), so that ids follow one another in the
                // order the notes commit, whichever process adds them.
                connection.execute("LOCK TABLE notes IN EXCLUSIVE MODE");
                // The handlers sit inside the transaction's job, so whatever they throw still
                // passes through transaction(), which rolls back and lets go of the table lock.
                try {
                    // server::text is spelled out because the parameter `text` hides the function
                    // of that name.
                    id = static_cast<int>(
                        connection
                            .run("add_note",
                                 "INSERT INTO notes (id, text, added) "
                                 "SELECT greatest($3::integer, coalesce(max(id), 0) + 1), $1, $2 FROM notes "
                                 "RETURNING id",
                                 {server::text(text), number(now), number(kFirstNoteID)})
                            .integer(0, 0));
                } catch (const Lost&) {
                    // Lost must leave unchanged and be caught ahead of StoreError, since use()
                    // retries on that type alone.
                    throw;
                } catch (const StoreError&) {
                    // finish() stored the error code just before it threw. The id after 99998 is
                    // 99999, which the CHECK on notes.id refuses, and the user is told so in plain
                    // words; other failures keep their own message.
                    if (connection.sqlState == kCheckViolation) {
                        throw StoreError("no note ids are left (the last one is " +
                                         std::to_string(kLastNoteID) + ")");
                    }
                    throw;
                }
            });
        });
        return id;
    }

    // Pages through the notes by id: the caller passes the last id it has, or anything below the
    // first one to start. Removed notes are skipped before the limit applies, so with notes 11, 12
    // (removed) and 13, asking after 11 with limit 1 gives 13.
    std::vector<Note> notesAfter(const int afterID, const int limit) override {
        std::vector<Note> notes;
        use([&](Connection& connection) {
            const Result result = connection.run(
                "notes_after", "SELECT id, text FROM notes WHERE id > $1 AND text <> '' ORDER BY id LIMIT $2",
                {number(afterID), number(limit)});
            // Cleared inside the job, so that a rerun does not list notes twice.
            notes.clear();
            for (int row = 0; row < result.rows(); ++row) {
                notes.push_back(Note{static_cast<int>(result.integer(row, 0)), result.text(row, 1)});
            }
        });
        return notes;
    }

    // An empty text is refused because it is the mark of a removed note: writing it here would
    // remove the note under the name of an edit. Returns false when the id is unknown or its note
    // was removed, so an edit cannot bring a note back.
    bool editNote(const int id, const std::string& text) override {
        if (text.empty()) {
            throw StoreError("a note's new text is empty (note remove takes a note away)");
        }
        bool changed = false;
        use([&](Connection& connection) {
            changed = connection
                          .run("edit_note", "UPDATE notes SET text = $2 WHERE id = $1 AND text <> ''",
                               {number(id), server::text(text)})
                          .changed() > 0;
        });
        return changed;
    }

    // Empties the text and keeps the row. Deleting the row of the highest id would let addNote()
    // hand that id out again, and a client that had already read past it would miss the new note.
    // A second removal finds nothing to change and returns false.
    bool removeNote(const int id) override {
        bool removed = false;
        use([&](Connection& connection) {
            removed = connection
                          .run("remove_note", "UPDATE notes SET text = '' WHERE id = $1 AND text <> ''",
                               {number(id)})
                          .changed() > 0;
        });
        return removed;
    }

    // Looks for the row of this platform and game, then the default row with both names empty,
    // then the built-in defaults if neither exists. In the ORDER BY false sorts before true, so
    // when both rows match, the specific one comes first and LIMIT 1 keeps it. The rows are not
    // merged: a specific row supplies all the settings.
    AdSettings adSettings(const std::string& platform, const std::string& game) override {
        AdSettings settings = defaultAdSettings();
        use([&](Connection& connection) {
            // The row of its own first, else the default row.
            const Result result = connection.run(
                "ad_settings",
                (std::string("SELECT ") + kAdColumns +
                 " FROM ad_settings WHERE (platform = $1 AND game = $2) OR (platform = '' AND game = '') "
                 "ORDER BY platform = '' AND game = '' LIMIT 1")
                    .c_str(),
                {text(platform), text(game)});
            if (result.rows() > 0) {
                settings = adSettingsOf(result, 0, 0);
            }
        });
        return settings;
    }

    // Writes the whole row, adding it or replacing every setting in it. Two empty names change the
    // default row, which serves each pair without a row of its own.
    void setAdSettings(const std::string& platform, const std::string& game,
                       const AdSettings& settings) override {
        use([&](Connection& connection) { writeAdSettings(connection, platform, game, settings, true); });
    }

    // Lists the stored rows as they are, the default row among them with its two empty names.
    // Settings start at column 2, after platform and game.
    std::vector<AdRow> adRows() override {
        std::vector<AdRow> rows;
        use([&](Connection& connection) {
            const Result result = connection.run("ad_rows",
                                                 (std::string("SELECT platform, game, ") + kAdColumns +
                                                  " FROM ad_settings ORDER BY platform, game")
                                                     .c_str(),
                                                 {});
            rows.clear();
            for (int row = 0; row < result.rows(); ++row) {
                rows.push_back(AdRow{result.text(row, 0), result.text(row, 1), adSettingsOf(result, row, 2)});
            }
        });
        return rows;
    }

    // The first entry of an account on a day stands. Later ones change nothing and are told apart
    // by their taps: the same taps give Repeated, different ones Taken. This also makes the job
    // fit to run twice: if the connection breaks after the commit but before its answer, the
    // second run finds the entry and reports Repeated instead of adding another.
    DailyEntry enterDaily(const std::string& id, const std::int64_t day, const std::string& name,
                          const int score, const std::string& taps, const std::int64_t now) override {
        const std::string key = accountDigest(id);
        DailyEntry outcome = DailyEntry::NoAccount;
        use([&](Connection& connection) {
            connection.transaction([&] {
                // The account's row stays locked to the commit: two submissions of one account, through
                // any processes, take turns, and the second sees the first's entry.
                if (connection
                        .run("daily_account", "SELECT 1 FROM accounts WHERE digest = $1 FOR UPDATE",
                             {bytes(key)})
                        .rows() == 0) {
                    // The return leaves the inner job alone; transaction() then commits, with
                    // nothing written, and the row lock ends there.
                    outcome = DailyEntry::NoAccount;
                    return;
                }
                const Result earlier = connection.run(
                    "daily_earlier", "SELECT taps = $3 FROM daily_entries WHERE day = $1 AND digest = $2",
                    {number(day), bytes(key), bytes(taps)});
                // UNIQUE (day, digest) allows one row at most. The database compares the taps and
                // answers t or f, so the stored bytes are not sent back.
                if (earlier.rows() > 0) {
                    outcome = earlier.text(0, 0) == "t" ? DailyEntry::Repeated : DailyEntry::Taken;
                    return;
                }
                connection.run("daily_enter",
                               "INSERT INTO daily_entries (day, digest, score, taps, entered) "
                               "VALUES ($1, $2, $3, $4, $5)",
                               {number(day), bytes(key), number(score), bytes(taps), number(now)});
                // The name belongs to the account, not to the entry, so the boards of earlier days
                // show the new one as well. It is reached just for an accepted entry: Repeated and
                // Taken leave the name alone.
                connection.run("daily_name", "UPDATE accounts SET name = $2 WHERE digest = $1",
                               {bytes(key), text(name)});
                // Set before the commit, which may still fail. Then the exception either makes
                // use() run the job again, which sets the outcome anew, or leaves enterDaily(), so
                // this value is not returned for an entry that was not stored.
                outcome = DailyEntry::Entered;
            });
        });
        return outcome;
    }

    // Gives the day's board, with the player's own score and rank when `id` is set. An empty id
    // asks for the board alone, while an id without an account gives nullopt, which callers must
    // tell from a board with no entries.
    std::optional<Standings> standings(const std::int64_t day, const std::string& id,
                                       const int top) override {
        const std::string key = id.empty() ? std::string() : accountDigest(id);
        std::optional<Standings> out;
        use([&](Connection& connection) {
            out.reset();
            // One snapshot for the count, the player's rank and the top rows.
            connection.transaction([&] {
                // Must be the first statement after BEGIN: PostgreSQL refuses to change the
                // isolation level once a query has run in the transaction. At the default level
                // each statement would see its own snapshot, and the rank could exceed the count
                // of entries.
                connection.execute("SET TRANSACTION ISOLATION LEVEL REPEATABLE READ, READ ONLY");
                if (!key.empty() &&
                    connection.run("daily_known", "SELECT 1 FROM accounts WHERE digest = $1", {bytes(key)})
                            .rows() == 0) {
                    return;
                }
                Standings standings;
                standings.day = day;
                standings.entries = static_cast<int>(
                    connection
                        .run("daily_count", "SELECT count(*) FROM daily_entries WHERE day = $1",
                             {number(day)})
                        .integer(0, 0));
                if (!key.empty()) {
                    // Two ranges of the rank index: the count grows with the rank, not with the day's
                    // entries.
                    const Result mine = connection.run(
                        "daily_mine",
                        "SELECT e.score, (SELECT count(*) FROM daily_entries o WHERE o.day = e.day AND "
                        "o.score > e.score) + "
                        "(SELECT count(*) FROM daily_entries o WHERE o.day = e.day AND o.score = e.score "
                        "AND o.seq < e.seq) "
                        "FROM daily_entries e WHERE e.day = $1 AND e.digest = $2",
                        {number(day), bytes(key)});
                    // Without an entry that day the score and rank keep their initial values.
                    // Otherwise the rank is the higher scores plus the equal scores entered
                    // earlier, plus one: among 90, 80, 80 and 70, the later 80 has one above it
                    // and one tie before it, so its rank is 3.
                    if (mine.rows() > 0) {
                        standings.score = static_cast<int>(mine.integer(0, 0));
                        standings.rank = static_cast<int>(mine.integer(0, 1)) + 1;
                    }
                }
                const Result best =
                    connection.run("daily_top",
                                   "SELECT coalesce(a.name, ''), e.score, e.digest = $2 FROM daily_entries e "
                                   "JOIN accounts a ON a.digest = e.digest WHERE e.day = $1 "
                                   "ORDER BY e.score DESC, e.seq LIMIT $3",
                                   {number(day), bytes(key), number(top)});
                // The rows are sorted by score and then seq, the order the rank above is counted
                // in, so the row's position plus one is its rank and the player's own row shows
                // the same number in both places.
                for (int row = 0; row < best.rows(); ++row) {
                    standings.top.push_back(DailyRow{row + 1, best.text(row, 0),
                                                     static_cast<int>(best.integer(row, 1)),
                                                     best.text(row, 2) == "t"});
                }
                // Filled in last, so that the early return for an unknown account leaves it empty.
                out = standings;
            });
        });
        return out;
    }

    // Boards read the name from the account, so the entries already made show the new name at
    // once. False means that no account has this id.
    bool renameAccount(const std::string& id, const std::string& name) override {
        const std::string key = accountDigest(id);
        bool renamed = false;
        use([&](Connection& connection) {
            renamed = connection
                          .run("rename", "UPDATE accounts SET name = $2 WHERE digest = $1",
                               {bytes(key), text(name)})
                          .changed() > 0;
        });
        return renamed;
    }

    // The ping goes through use() like any request, so it reconnects a dropped connection and
    // succeeds if the database is back. It may also wait its turn when the whole pool is busy.
    bool reachable() override {
        try {
            use([&](Connection& connection) { connection.run("ping", "SELECT 1", {}); });
            return true;
        } catch (const StoreError&) {
            return false;
        }
    }

    // Turns on the outage messages of tellDown(). The number passed is not used, and no thread is
    // started.
    void watch(int) override { serving_ = true; }

    // Brings the schema up to date and makes sure a default row of ad settings exists, all in one
    // transaction: PostgreSQL undoes table changes too, so a failed step leaves the old schema
    // with its old version number.
    static void upgrade(Connection& connection) {
        connection.transaction([&] {
            // Taken before anything is read or created. A process that waited here reads the
            // version after the first one committed, finds it current and runs no step. The lock
            // ends with the transaction, on commit and rollback alike.
            connection.run("schema_lock", "SELECT pg_advisory_xact_lock($1)", {number(kSchemaLock)});
            connection.execute("CREATE TABLE IF NOT EXISTS schema_version (version INTEGER NOT NULL)");
            const int version = schemaVersion(connection);
            // An older server must not write to tables whose layout it does not know, so it gives
            // up before touching them.
            if (version > kSchemaVersion) {
                throw StoreError("its schema is version " + std::to_string(version) +
                                 ", newer than this server's " + std::to_string(kSchemaVersion));
            }
            // A new database, at version 0, runs both steps; one at version 1 runs just kSteps[1],
            // the daily board. execute() is used because a step holds several statements, which a
            // prepared statement cannot.
            for (int step = version; step < kSchemaVersion; ++step) {
                connection.execute(kSteps[step]);
            }
            if (version != kSchemaVersion) {
                // The old number is deleted first so that the table holds a single row.
                connection.execute("DELETE FROM schema_version");
                connection.run("schema_set", "INSERT INTO schema_version (version) VALUES ($1)",
                               {number(kSchemaVersion)});
            }
            // Runs on every start, but with replace false it leaves an existing row alone, so
            // defaults an operator has changed survive a restart.
            writeAdSettings(connection, "", "", defaultAdSettings(), false);
        });
    }

private:
    // Inserts one row of ad settings; `replace` decides whether an existing row is overwritten or
    // kept. The values are bound in the order of kAdColumns: two names, the banner unit, six
    // numbers, the insert unit and four numbers, which makes the fourteen placeholders. A new
    // column needs a change here, in the update list and in adSettingsOf().
    static void writeAdSettings(Connection& connection, const std::string& platform, const std::string& game,
                                const AdSettings& settings, const bool replace) {
        std::vector<Param> params = {text(platform), text(game), text(settings.bannerUnit)};
        for (const int n : settings.banner) {
            params.push_back(number(n));
        }
        params.push_back(text(settings.insertUnit));
        for (const int n : settings.insert) {
            params.push_back(number(n));
        }
        const std::string sql =
            std::string("INSERT INTO ad_settings (platform, game, ") + kAdColumns +
            ") VALUES ($1, $2, $3, $4, $5, $6, $7, $8, $9, $10, $11, $12, $13, $14) ON CONFLICT (platform, "
            "game) " +
            (replace
                 ? "DO UPDATE SET banner_unit = EXCLUDED.banner_unit, banner_menu = EXCLUDED.banner_menu, "
                   "banner_round = EXCLUDED.banner_round, banner_options = EXCLUDED.banner_options, "
                   "banner_pause = EXCLUDED.banner_pause, banner_win = EXCLUDED.banner_win, "
                   "banner_over = EXCLUDED.banner_over, insert_unit = EXCLUDED.insert_unit, "
                   "insert_first = EXCLUDED.insert_first, insert_win = EXCLUDED.insert_win, "
                   "insert_over = EXCLUDED.insert_over, insert_end = EXCLUDED.insert_end"
                 : "DO NOTHING");
        // Two names for the two texts, since a name stays tied to the text it was first prepared
        // with.
        connection.run(replace ? "ad_set" : "ad_default", sql.c_str(), params);
    }

    // Runs `job` on a free connection of the pool, connecting first when needed. A connection found lost
    // is opened again and the job tried once more: after the database restarts, every pooled connection
    // is stale, and no request should fail for that.
    template <typename Job>
    void use(Job&& job) {
        // Each call starts its search one place further on, which spreads the work over the pool:
        // with 8 connections, ticket 10 tries 2, 3 and so on to 7, then 0 and 1. The chosen lock
        // is held until use() returns, so a job must not call use() itself.
        const size_t start = next_.fetch_add(1, std::memory_order_relaxed);
        std::unique_lock<std::mutex> lock;
        Connection* chosen = nullptr;
        for (size_t i = 0; i < pool_.size() && !chosen; ++i) {
            Connection& connection = *pool_[(start + i) % pool_.size()];
            lock = std::unique_lock<std::mutex>(connection.mutex, std::try_to_lock);
            if (lock.owns_lock()) {
                chosen = &connection;
            }
        }
        // Every connection was busy, so this call waits for the one its search began at. As the
        // starting points move on, waiting calls queue at different connections instead of all at
        // the same one.
        if (!chosen) {
            chosen = pool_[start % pool_.size()].get();
            lock = std::unique_lock<std::mutex>(chosen->mutex);
        }
        // A connection that cannot be made now is not tried again at once: libpq has just tried every host.
        for (int attempt = 0;; ++attempt) {
            // Opening has a try block of its own, so that its failure goes straight to the caller,
            // while a loss during the job below leads to another round.
            try {
                if (chosen->open()) {
                    reconnects_.fetch_add(1, std::memory_order_relaxed);
                }
            } catch (const Lost& lost) {
                tellDown(lost);
                throw;
            }
            try {
                // A StoreError that is not Lost passes through untouched: the database has refused
                // the statement, and running it again would not help.
                job(*chosen);
                // The plain load keeps the usual case cheap. The exchange then lets one thread see
                // true, so that several requests succeeding together write a single line.
                if (down_.load(std::memory_order_relaxed) && down_.exchange(false)) {
                    logLine("the database answers again");
                }
                return;
            } catch (const Lost& lost) {
                // After the first loss finish() has closed the connection, so the next round opens
                // a new one and runs the whole job again, transactions from their BEGIN. A second
                // loss goes to the caller.
                if (attempt >= 1) {
                    tellDown(lost);
                    throw;
                }
            }
        }
    }

    // Once an outage, not once a request.
    void tellDown(const Lost& lost) {
        // serving_ is tested first, so before watch() down_ is not set and the first outage after
        // it is still logged. exchange() returns the old value, so of several requests failing at
        // once one writes the line.
        if (serving_.load(std::memory_order_relaxed) && !down_.exchange(true)) {
            logLine("the database is unavailable: %s", lost.what());
        }
    }

    // Filled by the constructor and not resized afterwards, which is why threads may read it
    // without a lock. Held by pointer because a Connection contains a mutex and cannot be moved.
    std::vector<std::unique_ptr<Connection>> pool_;
    // A running ticket for use(). It spreads the load and guards nothing, so relaxed order is
    // enough.
    std::atomic<size_t> next_{0};
    std::atomic<std::uint64_t> reconnects_{0};
    // Whether the last connection attempt failed, so that a serving process tells an outage once each way
    // (an administration command says why it failed itself).
    std::atomic<bool> down_{false};
    // False until watch() is called.
    std::atomic<bool> serving_{false};
};

}  // namespace

// Connects and upgrades the schema before it returns, so a store that was handed out has reached
// its database once. Throws StoreError when that fails.
std::unique_ptr<Store> openPostgresStore(const std::string& uri) {
    return std::make_unique<PostgresStore>(uri);
}

// Tells whether the database is ready for this server, without changing it: nullopt if it is, else
// a sentence saying why not. It uses a single connection of its own and not a PostgresStore, whose
// constructor would upgrade the schema.
std::optional<std::string> checkPostgresStore(const std::string& uri) {
    try {
        Connection connection(uri);
        connection.open();
        const int version = schemaVersion(connection);
        // Both directions are reported, but just an older schema, which includes a new database at
        // version 0, gets the hint that serve will upgrade it.
        if (version != Store::kSchemaVersion) {
            return "the database " + displayName(uri) + " has schema version " + std::to_string(version) +
                   ", this server uses " + std::to_string(Store::kSchemaVersion) +
                   (version < Store::kSchemaVersion ? " (serve upgrades it)" : "");
        }
        // The version number alone does not prove that the tables exist. WHERE false reads no
        // rows, yet the database must resolve every table named and the name column that version 2
        // added, so a missing one fails here and is reported below.
        connection.run(
            "check_tables",
            "SELECT count(*), max(name) FROM accounts, notes, ad_settings, daily_entries WHERE false", {});
        return std::nullopt;
    } catch (const StoreError& error) {
        return "cannot use the database " + displayName(uri) + ": " + error.what();
    }
}

}  // namespace server
