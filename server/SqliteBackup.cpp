// Copies of a SQLite database while it is served, and restoring one, each checked before it is trusted.
#include "SqliteStore.h"

#include <fcntl.h>
#include <unistd.h>

#include <filesystem>

#include "StoreSupport.h"

namespace server {

namespace {

// Copies the whole of `from` into `to` in one step, so that the copy is of one read transaction of `from`.
// A lock held by another connection at that moment (rare in WAL mode: a log being recovered, or the
// writer of `to`) is waited for, a bounded number of times.
void copyDatabase(sqlite3* const from, sqlite3* const to, const std::string& what) {
    sqlite3_backup* const backup = sqlite3_backup_init(to, "main", from, "main");
    if (backup == nullptr) {
        throw StoreError(what + ": " + sqlite3_errmsg(to));
    }
    int result = SQLITE_OK;
    for (int attempt = 0; attempt < 200; ++attempt) {
        result = sqlite3_backup_step(backup, -1);
        if (result != SQLITE_BUSY && result != SQLITE_LOCKED) {
            break;
        }
        sqlite3_sleep(SqliteStore::kBusyTimeoutMs / 200);
    }
    sqlite3_backup_finish(backup);
    if (result != SQLITE_DONE) {
        throw StoreError(what + ": " + sqlite3_errstr(result));
    }
}

std::int64_t countRows(SqliteStore::Connection& connection, const char* sql) {
    SqliteStore::Statement count(connection, sql);
    if (!count.step()) {
        throw StoreError("counting rows answered nothing");
    }
    return count.integer(0);
}

BackupCount countsOf(SqliteStore::Connection& connection) {
    return BackupCount{countRows(connection, "SELECT count(*) FROM accounts"),
                       countRows(connection, "SELECT count(*) FROM notes WHERE text <> ''")};
}

// Refuses a database that does not hold this server's tables, or of a later schema.
void checkTables(SqliteStore::Connection& connection, const std::string& path) {
    const int version = SqliteStore::schemaVersion(connection);
    if (version > Store::kSchemaVersion) {
        throw StoreError(path + " has schema version " + std::to_string(version) +
                         ", newer than this server's " + std::to_string(Store::kSchemaVersion));
    }
    SqliteStore::Statement tables(connection, "SELECT count(*) FROM accounts, notes, ad_settings WHERE 0");
    tables.step();
}

void checkIntegrity(SqliteStore::Connection& connection, const std::string& path) {
    SqliteStore::Statement integrity(connection, "PRAGMA integrity_check");
    const bool answered = integrity.step();
    const std::string verdict = answered ? integrity.text(0) : "no answer";
    if (verdict != "ok") {
        throw StoreError(path + " is damaged: " + verdict);
    }
}

// A connection whose failure names the file.
std::unique_ptr<SqliteStore::Connection> connect(const std::string& path, const int flags) {
    try {
        return std::make_unique<SqliteStore::Connection>(path, flags);
    } catch (const StoreError& error) {
        throw StoreError(path + ": " + error.what());
    }
}

void syncPath(const std::string& path, const int flags) {
    const int fd = ::open(path.c_str(), flags | O_CLOEXEC);
    if (fd < 0 || ::fsync(fd) != 0) {
        if (fd >= 0) {
            ::close(fd);
        }
        throw StoreError("cannot sync " + path + " to the disk");
    }
    ::close(fd);
}

bool sameFile(const std::string& a, const std::string& b) {
    std::error_code error;
    return std::filesystem::equivalent(a, b, error);
}

}  // namespace

BackupCount backupSqliteStore(const std::string& path, const std::string& copy) {
    if (sameFile(path, copy)) {
        throw StoreError("the backup " + copy + " is the database itself");
    }
    namespace fs = std::filesystem;
    // Written beside its final name and renamed there once whole, so that a backup cut short leaves any
    // older copy of that name as it was. mkstemp makes it readable by its owner alone: it holds the
    // accounts' digests.
    const fs::path target = fs::absolute(copy);
    std::string partial =
        (target.parent_path() / ("." + target.filename().string() + ".partial-XXXXXX")).string();
    const int fd = ::mkstemp(partial.data());
    if (fd < 0) {
        throw StoreError("cannot write in the folder of " + copy);
    }
    ::close(fd);
    try {
        BackupCount counts;
        {
            const auto source = connect(path, SQLITE_OPEN_READONLY);
            const auto destination = connect(partial, SQLITE_OPEN_READWRITE);
            checkTables(*source, path);
            copyDatabase(source->db, destination->db, "backing up " + path);
            // One file that stands alone: no write-ahead log beside it.
            destination->execute("PRAGMA journal_mode = DELETE");
            checkTables(*destination, copy);
            checkIntegrity(*destination, copy);
            counts = countsOf(*destination);
        }
        syncPath(partial, O_RDONLY);
        fs::rename(partial, target);
        syncPath(target.parent_path().string(), O_RDONLY | O_DIRECTORY);
        return counts;
    } catch (...) {
        std::error_code error;
        fs::remove(partial, error);
        throw;
    }
}

BackupCount restoreSqliteStore(const std::string& path, const std::string& copy) {
    if (sameFile(path, copy)) {
        throw StoreError("the backup " + copy + " is the database itself");
    }
    const auto source = connect(copy, SQLITE_OPEN_READONLY);
    checkTables(*source, copy);
    checkIntegrity(*source, copy);
    const auto destination = connect(path, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
    copyDatabase(source->db, destination->db, "restoring " + path);
    destination->execute("PRAGMA journal_mode = WAL");
    return countsOf(*destination);
}

}  // namespace server
