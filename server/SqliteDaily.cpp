// The SQLite back end's daily board: an entry per account and day, the standings, the player's name.
#include "SqliteStore.h"

#include "StoreSupport.h"

namespace server {

// Keeps a board per day on which an account's first entry stands. enterDaily stores score and taps
// in daily_entries but the name in accounts, and standings joins the two, so a new name from
// either enterDaily or renameAccount also shows on earlier days. Higher scores come first and ties
// go to the lower seq; the rank query and the top list both follow that order and must be changed
// together.
DailyEntry SqliteStore::enterDaily(const std::string& id, const std::int64_t day, const std::string& name,
                                   const int score, const std::string& taps, const std::int64_t now) {
    const std::string key = accountDigest(id);
    DailyEntry outcome = DailyEntry::NoAccount;
    // On the one writer, so the look for an earlier entry and the insert are never split by another.
    write([&](Connection& writer) {
        {
            Statement account(writer, "SELECT 1 FROM accounts WHERE digest = ?1");
            account.bindBlob(1, key);
            if (!account.step()) {
                outcome = DailyEntry::NoAccount;
                // Leaves only the lambda; the outcome set just before reaches the caller through
                // the capture.
                return;
            }
        }
        {
            Statement earlier(writer, "SELECT taps FROM daily_entries WHERE day = ?1 AND digest = ?2");
            earlier.bind(1, day).bindBlob(2, key);
            if (earlier.step()) {
                // The same taps sent again are told apart from a different attempt. In both cases
                // the stored entry, its score and the account's name stay untouched.
                outcome = earlier.blob(0) == taps ? DailyEntry::Repeated : DailyEntry::Taken;
                return;
            }
        }
        Statement insert(
            writer,
            "INSERT INTO daily_entries (day, digest, score, taps, entered) VALUES (?1, ?2, ?3, ?4, ?5)");
        insert.bind(1, day)
            .bindBlob(2, key)
            .bind(3, std::int64_t{score})
            .bindBlob(4, taps)
            .bind(5, now)
            .finish();
        // Reached only for a new entry, so a refused one cannot change the name.
        Statement named(writer, "UPDATE accounts SET name = ?2 WHERE digest = ?1");
        named.bindBlob(1, key).bind(2, name).finish();
        outcome = DailyEntry::Entered;
    });
    return outcome;
}

// Answers nothing for an id without an account. An empty id gets the board without a player's
// score or rank, and an account with no entry that day likewise leaves those two fields as
// Standings initialises them.
std::optional<Standings> SqliteStore::standings(const std::int64_t day, const std::string& id,
                                                const int top) {
    const std::string key = id.empty() ? std::string() : accountDigest(id);
    std::unique_lock<std::mutex> lock;
    Connection& reader = lockReader(lock);
    Standings out;
    out.day = day;
    // One read transaction: the count, the player's rank and the top rows all of one moment.
    reader.execute("BEGIN");
    try {
        bool known = key.empty();
        if (!key.empty()) {
            Statement account(reader, "SELECT 1 FROM accounts WHERE digest = ?1");
            account.bindBlob(1, key);
            known = account.step();
        }
        if (known) {
            {
                Statement count(reader, "SELECT count(*) FROM daily_entries WHERE day = ?1");
                count.bind(1, day).step();
                out.entries = static_cast<int>(count.integer(0));
            }
            if (!key.empty()) {
                // Two ranges of the rank index: the count grows with the rank, not with the day's entries.
                Statement mine(
                    reader,
                    "SELECT e.score, (SELECT count(*) FROM daily_entries o WHERE o.day = e.day AND o.score > "
                    "e.score) + "
                    "(SELECT count(*) FROM daily_entries o WHERE o.day = e.day AND o.score = e.score "
                    "AND o.seq < e.seq) "
                    "FROM daily_entries e WHERE e.day = ?1 AND e.digest = ?2");
                mine.bind(1, day).bindBlob(2, key);
                if (mine.step()) {
                    out.score = static_cast<int>(mine.integer(0));
                    // The query counts the entries ahead, so one is added. With 90 (seq 1), 80
                    // (seq 2) and 80 (seq 5), the last has one higher score and one earlier tie
                    // ahead: 2 + 1 = rank 3.
                    out.rank = static_cast<int>(mine.integer(1)) + 1;
                }
            }
            // An account that never had a name shows an empty one, since coalesce replaces the
            // null.
            Statement best(reader,
                           "SELECT coalesce(a.name, ''), e.score, e.digest = ?2 FROM daily_entries e "
                           "JOIN accounts a ON a.digest = e.digest WHERE e.day = ?1 "
                           "ORDER BY e.score DESC, e.seq LIMIT ?3");
            best.bind(1, day).bindBlob(2, key).bind(3, std::int64_t{top});
            while (best.step()) {
                // The place comes from the size before the row is added: 0 + 1 for the first.
                out.top.push_back(DailyRow{static_cast<int>(out.top.size()) + 1, best.text(0),
                                           static_cast<int>(best.integer(1)), best.integer(2) != 0});
            }
        }
        // Committed before the unknown account is answered too, so no return leaves the reader
        // inside a transaction.
        reader.execute("COMMIT");
        if (!known) {
            return std::nullopt;
        }
    } catch (...) {
        // Called directly with its result ignored, so that a failing rollback cannot replace the
        // error being rethrown. Left open, the transaction would make the next BEGIN on this
        // connection fail.
        sqlite3_exec(reader.db, "ROLLBACK", nullptr, nullptr, nullptr);
        throw;
    }
    return out;
}

// False means no such account; setting the name it already has still counts as renamed.
bool SqliteStore::renameAccount(const std::string& id, const std::string& name) {
    const std::string key = accountDigest(id);
    bool renamed = false;
    write([&](Connection& writer) {
        Statement update(writer, "UPDATE accounts SET name = ?2 WHERE digest = ?1");
        update.bindBlob(1, key).bind(2, name).finish();
        renamed = sqlite3_changes(writer.db) > 0;
    });
    return renamed;
}

}  // namespace server
