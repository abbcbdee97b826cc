// The SQLite back end's tables and their versions: the schema a new file gets, and the steps that bring an
// older file up to it.
#include "SqliteStore.h"

namespace server {

namespace {

// Outside the versioned tables: older servers ignore it, and it holds nothing but the health check's probe.
constexpr const char* kProbeTable =
    "CREATE TABLE IF NOT EXISTS health_probe (id INTEGER PRIMARY KEY CHECK (id = 1), at INTEGER NOT NULL)";

constexpr const char* kSchema = R"(
CREATE TABLE IF NOT EXISTS accounts (
    digest BLOB PRIMARY KEY,
    platform TEXT NOT NULL,
    created INTEGER NOT NULL,
    last_seen INTEGER NOT NULL
) WITHOUT ROWID;
CREATE TABLE IF NOT EXISTS notes (
    id INTEGER PRIMARY KEY CHECK (id BETWEEN 11 AND 99998),
    text TEXT NOT NULL,
    added INTEGER NOT NULL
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
) WITHOUT ROWID;
)";

// Version 2: the daily board. Ties rank by `seq`, the order in which the single writer committed them.
constexpr const char* kDailySchema = R"(
ALTER TABLE accounts ADD COLUMN name TEXT;
CREATE TABLE daily_entries (
    seq INTEGER PRIMARY KEY AUTOINCREMENT,
    day INTEGER NOT NULL,
    digest BLOB NOT NULL REFERENCES accounts (digest),
    score INTEGER NOT NULL,
    taps BLOB NOT NULL,
    entered INTEGER NOT NULL,
    UNIQUE (day, digest)
);
CREATE INDEX daily_entries_rank ON daily_entries (day, score DESC, seq);
)";

}  // namespace

int SqliteStore::schemaVersion(Connection& connection) {
    Statement table(connection,
                    "SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name = 'schema_version'");
    table.step();
    if (table.integer(0) == 0) {
        return 0;
    }
    Statement version(connection, "SELECT max(version) FROM schema_version");
    return version.step() ? static_cast<int>(version.integer(0)) : 0;
}

void SqliteStore::upgrade(Connection& writer) {
    // Each step brings the schema from its index to the next version. The first one also fits a database
    // made before versions were kept: its tables are the same.
    static const char* const kSteps[] = {kSchema, kDailySchema};
    static_assert(sizeof kSteps / sizeof kSteps[0] == kSchemaVersion, "one step per version");
    writer.execute("BEGIN IMMEDIATE");
    try {
        writer.execute("CREATE TABLE IF NOT EXISTS schema_version (version INTEGER NOT NULL)");
        const int version = schemaVersion(writer);
        if (version > kSchemaVersion) {
            throw StoreError("its schema is version " + std::to_string(version) +
                             ", newer than this server's " + std::to_string(kSchemaVersion));
        }
        for (int step = version; step < kSchemaVersion; ++step) {
            writer.execute(kSteps[step]);
        }
        if (version != kSchemaVersion) {
            writer.execute("DELETE FROM schema_version");
            Statement set(writer, "INSERT INTO schema_version (version) VALUES (?1)");
            set.bind(1, std::int64_t{kSchemaVersion}).finish();
        }
        if (!findAdSettings(writer, "", "")) {
            writeAdSettings(writer, "", "", defaultAdSettings());
        }
        writer.execute(kProbeTable);
        writer.execute("COMMIT");
    } catch (...) {
        sqlite3_exec(writer.db, "ROLLBACK", nullptr, nullptr, nullptr);
        throw;
    }
}

}  // namespace server
