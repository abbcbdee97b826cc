// The SQLite back end's accounts: creating, logging in, the heartbeat, counting, moving back in time,
// removing one by its digest and pruning the inactive.
#include "SqliteStore.h"

#include "StoreSupport.h"

namespace server {

// Keeps the accounts table, whose rows are keyed by a digest of the id, so the plain id exists
// only in what createAccount returns and in what callers pass back. Methods given an id hash it
// first, then make their change inside write() and carry the outcome out through variables the
// lambda captures. Log-in, heartbeat, backdating and pruning all turn on the one last_seen column.
// Removing and pruning also delete the accounts' daily_entries rows.
std::string SqliteStore::createAccount(const std::string& platform, const std::int64_t now) {
    // The digest is the key: a repeated id (never seen, at 128 bits) is refused by the table and drawn again.
    for (int attempt = 0;; ++attempt) {
        const std::string id = randomAccountID();
        const std::string key = accountDigest(id);
        bool taken = false;
        write([&](Connection& writer) {
            Statement insert(
                writer,
                "INSERT INTO accounts (digest, platform, created, last_seen) VALUES (?1, ?2, ?3, ?3) "
                "ON CONFLICT (digest) DO NOTHING");
            insert.bindBlob(1, key).bind(2, platform).bind(3, now).finish();
            // DO NOTHING turns a conflict into zero changed rows instead of an error, so zero here
            // means the digest was already in the table.
            taken = sqlite3_changes(writer.db) == 0;
        });
        if (!taken) {
            return id;
        }
        // Attempts run from 0 to 3, so the fourth taken digest in a row ends in the error.
        if (attempt >= 3) {
            throw StoreError("no fresh account id could be drawn");
        }
    }
}

// Answers how long the account was away, in the units of now, or nothing when no account has this
// digest. The unknown id writes nothing.
std::optional<std::int64_t> SqliteStore::logIn(const std::string& id, const std::int64_t now) {
    const std::string key = accountDigest(id);
    // The old time read and the new one written in one transaction, so that two log-ins never both report
    // the same time away.
    std::optional<std::int64_t> before;
    write([&](Connection& writer) {
        {
            Statement select(writer, "SELECT last_seen FROM accounts WHERE digest = ?1");
            select.bindBlob(1, key);
            if (select.step()) {
                before = select.integer(0);
            }
        }
        if (before) {
            Statement update(writer, "UPDATE accounts SET last_seen = ?2 WHERE digest = ?1");
            update.bindBlob(1, key).bind(2, now).finish();
        }
    });
    if (!before) {
        return std::nullopt;
    }
    const std::int64_t away = now - *before;
    // Held between 0 and kMaxAway: last_seen 1000 and now 1600 give 600, while a clock set back to
    // 900 gives 0 rather than -100.
    return away < 0 ? 0 : away > kMaxAway ? kMaxAway : away;
}

// Moves last_seen without reporting the old value, so the next logIn measures the absence from the
// latest heartbeat, not from the previous log-in.
bool SqliteStore::heartbeat(const std::string& id, const std::int64_t now) {
    const std::string key = accountDigest(id);
    bool seen = false;
    write([&](Connection& writer) {
        Statement update(writer, "UPDATE accounts SET last_seen = ?2 WHERE digest = ?1");
        update.bindBlob(1, key).bind(2, now).finish();
        // SQLite counts rows matched, even when the new value equals the old, so false means only
        // that the account does not exist.
        seen = sqlite3_changes(writer.db) > 0;
    });
    return seen;
}

std::int64_t SqliteStore::countAccounts() {
    std::unique_lock<std::mutex> lock;
    // The lock is declared before the statement and so destroyed after it: the reader stays held
    // until the statement is done.
    Statement count(lockReader(lock), "SELECT count(*) FROM accounts");
    count.step();
    return count.integer(0);
}

// Makes accounts look longer unseen: with 3600 seconds, a last_seen of 5000 becomes 1400. An empty
// id moves every account; the result is the number moved.
int SqliteStore::backdateAccounts(const std::string& id, const std::int64_t seconds) {
    const std::string key = id.empty() ? std::string() : accountDigest(id);
    int moved = 0;
    write([&](Connection& writer) {
        if (key.empty()) {
            Statement update(writer, "UPDATE accounts SET last_seen = last_seen - ?1");
            update.bind(1, seconds).finish();
        } else {
            Statement update(writer, "UPDATE accounts SET last_seen = last_seen - ?1 WHERE digest = ?2");
            update.bind(1, seconds).bindBlob(2, key).finish();
        }
        moved = sqlite3_changes(writer.db);
    });
    return moved;
}

// Removes the account only if the prefix fits exactly one. The caller tells the cases apart by the
// size of the result: none found, one removed, or two when the prefix is ambiguous and nothing was
// deleted.
std::vector<Account> SqliteStore::removeAccount(const std::string& digestPrefix) {
    const DigestRange range = digestRange(digestPrefix);
    std::vector<Account> found;
    write([&](Connection& writer) {
        found.clear();
        {
            // Two rows are enough to prove a prefix ambiguous, hence LIMIT 2. Without a high end
            // the range runs to the last digest.
            Statement select(writer, range.high ? "SELECT digest, platform, created, last_seen FROM accounts "
                                                  "WHERE digest >= ?1 AND digest < ?2 ORDER BY digest LIMIT 2"
                                                : "SELECT digest, platform, created, last_seen FROM accounts "
                                                  "WHERE digest >= ?1 ORDER BY digest LIMIT 2");
            select.bindBlob(1, range.low);
            if (range.high) {
                select.bindBlob(2, *range.high);
            }
            while (select.step()) {
                found.push_back(
                    Account{select.blob(0), select.text(1), select.integer(2), select.integer(3)});
            }
        }
        if (found.size() == 1) {
            // The account's entries on the daily board, with the name they show, go with it.
            Statement entries(writer, "DELETE FROM daily_entries WHERE digest = ?1");
            entries.bindBlob(1, found[0].digest).finish();
            Statement remove(writer, "DELETE FROM accounts WHERE digest = ?1");
            remove.bindBlob(1, found[0].digest).finish();
        }
    });
    // Turned to hex only now, because the deletes above need the raw bytes as the key.
    for (Account& account : found) {
        account.digest = hexDigits(account.digest);
    }
    return found;
}

int SqliteStore::pruneAccounts(const std::int64_t seenBefore) {
    int removed = 0;
    write([&](Connection& writer) {
        // Entries go first: their subquery finds the digests through the accounts rows, and would
        // match nothing once those were deleted. The comparison is strict, so an account last seen
        // exactly at seenBefore stays.
        Statement entries(writer,
                          "DELETE FROM daily_entries WHERE digest IN "
                          "(SELECT digest FROM accounts WHERE last_seen < ?1)");
        entries.bind(1, seenBefore).finish();
        Statement remove(writer, "DELETE FROM accounts WHERE last_seen < ?1");
        remove.bind(1, seenBefore).finish();
        // Reports the latest statement only, so the result counts accounts and not their entries.
        removed = sqlite3_changes(writer.db);
    });
    return removed;
}

}  // namespace server
