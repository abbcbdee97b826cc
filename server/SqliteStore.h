// The SQLite back end's class, its connections and statements, shared by the files that hold its parts:
// the file and its threads (SqliteStore.cpp), the schema, the accounts, the notes, the ad settings, the
// daily board, and the backup and restore.
#pragma once

#include <sqlite3.h>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

#include "DatabaseFile.h"
#include "Store.h"

namespace server {

class SqliteStore final : public Store {
public:
    // How long a connection waits for a lock another holds.
    static constexpr int kBusyTimeoutMs = 5000;

    explicit SqliteStore(const std::string& path);
    ~SqliteStore() override;

    std::string createAccount(const std::string& platform, std::int64_t now) override;
    std::optional<std::int64_t> logIn(const std::string& id, std::int64_t now) override;
    bool heartbeat(const std::string& id, std::int64_t now) override;
    std::int64_t countAccounts() override;
    int backdateAccounts(const std::string& id, std::int64_t seconds) override;
    std::vector<Account> removeAccount(const std::string& digestPrefix) override;
    int pruneAccounts(std::int64_t seenBefore) override;
    int addNote(const std::string& text, std::int64_t now) override;
    std::vector<Note> notesAfter(int afterID, int limit) override;
    bool editNote(int id, const std::string& text) override;
    bool removeNote(int id) override;
    std::int64_t countNotes() override;
    StoreStats stats() override;
    AdSettings adSettings(const std::string& platform, const std::string& game) override;
    void setAdSettings(const std::string& platform, const std::string& game,
                       const AdSettings& settings) override;
    std::vector<AdRow> adRows() override;
    DailyEntry enterDaily(const std::string& id, std::int64_t day, const std::string& name, int score,
                          const std::string& taps, std::int64_t now) override;
    std::optional<Standings> standings(std::int64_t day, const std::string& id, int top) override;
    bool renameAccount(const std::string& id, const std::string& name) override;
    bool reachable() override;
    std::optional<std::string> healthProblem() override;
    void watch(int seconds) override;

    class Connection;
    class Statement;

    // The schema version of an open database: 0 for one made before versions were kept, or none at all.
    static int schemaVersion(Connection& connection);
    // Brings the database up to kSchemaVersion, in one transaction.
    static void upgrade(Connection& writer);

private:
    struct Write {
        const std::function<void(Connection&)>* job;
        std::promise<void> done;
    };

    static std::optional<AdSettings> findAdSettings(Connection& connection, const std::string& platform,
                                                    const std::string& game);
    static void writeAdSettings(Connection& writer, const std::string& platform, const std::string& game,
                                const AdSettings& settings);
    // A free reader connection, locked by `lock`.
    Connection& lockReader(std::unique_lock<std::mutex>& lock);
    // Runs `job` on the writer's thread and returns once it is committed; rethrows what it threw.
    void write(const std::function<void(Connection&)>& job);
    void writeLoop();
    void checkpointLoop();
    void watchLoop(int seconds);
    // Marks the file damaged when a connection of its own, reading what the file holds now, finds it so.
    void checkIntegrity();
    // Checks the file's integrity when something other than this process's checkpoints has written to it
    // since it was last settled; false when the file is (now known to be) gone or damaged.
    bool verifyIfChanged();

    const std::string path_;
    // Declared first, so that it outlives every connection on the file.
    std::unique_ptr<DatabaseFile> file_;
    // Every write goes through one connection on one thread, which commits whatever queued meanwhile
    // together; reads go through a few other connections at once.
    std::unique_ptr<Connection> writer_;
    std::vector<std::unique_ptr<Connection>> readers_;
    std::atomic<size_t> nextReader_{0};
    std::unique_ptr<Connection> checkpointer_;
    std::thread writes_;
    std::mutex queueMutex_;
    std::condition_variable queueWake_;
    std::vector<Write*> queue_;
    bool closing_ = false;
    std::thread checkpoints_;
    std::thread watches_;
    // Odd while a checkpoint writes to the file, and counting, so that what it writes is not taken for
    // another hand's.
    std::atomic<unsigned> checkpointing_{0};
    std::mutex stopMutex_;
    std::condition_variable stopWake_;
    bool stopping_ = false;
    // Whether the writer is writing a batch, for the metrics.
    std::atomic<bool> writing_{false};
    // The latest batch of writes: when it committed, or that it failed.
    std::atomic<std::int64_t> lastWriteMs_{0};
    std::atomic<bool> lastWriteFailed_{false};
    // Whether the log says the file cannot be written, so that it says so once, and again when it can.
    std::atomic<bool> unwritable_{false};
};

// One SQLite connection with its prepared statements, used by one thread at a time.
class SqliteStore::Connection {
public:
    Connection(const std::string& path, const int flags) {
        if (sqlite3_open_v2(path.c_str(), &db, flags | SQLITE_OPEN_NOMUTEX, nullptr) != SQLITE_OK) {
            const std::string message = db ? sqlite3_errmsg(db) : "out of memory";
            sqlite3_close(db);
            throw StoreError("cannot open it: " + message);
        }
        sqlite3_busy_timeout(db, kBusyTimeoutMs);
    }
    ~Connection() {
        for (auto& [sql, statement] : statements) {
            sqlite3_finalize(statement);
        }
        sqlite3_close(db);
    }
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    void execute(const char* sql) {
        char* message = nullptr;
        const int result = sqlite3_exec(db, sql, nullptr, nullptr, &message);
        if (result != SQLITE_OK) {
            const std::string text = message ? message : sqlite3_errmsg(db);
            sqlite3_free(message);
            fail(result, text);
        }
    }

    // Prepared once per connection: the server asks the same few questions all day.
    sqlite3_stmt* prepare(const std::string& sql) {
        sqlite3_stmt*& statement = statements[sql];
        if (statement == nullptr) {
            const int result =
                sqlite3_prepare_v3(db, sql.c_str(), -1, SQLITE_PREPARE_PERSISTENT, &statement, nullptr);
            if (result != SQLITE_OK) {
                statements.erase(sql);
                fail(result, std::string("preparing a statement failed: ") + sqlite3_errmsg(db));
            }
        }
        return statement;
    }

    // Throws for a failed call; a file found damaged is recorded as such, and nothing is written to it
    // any more.
    [[noreturn]] void fail(const int result, const std::string& message) const {
        const int primary = result & 0xFF;
        if (file != nullptr && (primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB)) {
            file->damaged(message);
            throw StoreUnavailable(message);
        }
        throw StoreError(message);
    }

    sqlite3* db = nullptr;
    // The watched file, for the connections of a serving store.
    DatabaseFile* file = nullptr;
    std::mutex mutex;
    std::unordered_map<std::string, sqlite3_stmt*> statements;
};

// A prepared statement of a connection with its values bound; reset for its next use when it goes out of
// scope.
class SqliteStore::Statement {
public:
    Statement(Connection& connection, const std::string& sql)
        : connection_(connection), db_(connection.db), stmt_(connection.prepare(sql)) {}
    ~Statement() {
        sqlite3_reset(stmt_);
        sqlite3_clear_bindings(stmt_);
    }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    Statement& bind(const int index, const std::int64_t value) {
        check(sqlite3_bind_int64(stmt_, index, value));
        return *this;
    }
    Statement& bind(const int index, const std::string& text) {
        check(sqlite3_bind_text(stmt_, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT));
        return *this;
    }
    Statement& bindBlob(const int index, const std::string& bytes) {
        check(
            sqlite3_bind_blob(stmt_, index, bytes.data(), static_cast<int>(bytes.size()), SQLITE_TRANSIENT));
        return *this;
    }

    // True while there is a row to read.
    bool step() {
        const int result = sqlite3_step(stmt_);
        if (result == SQLITE_ROW) {
            return true;
        }
        if (result == SQLITE_DONE) {
            return false;
        }
        connection_.fail(result, std::string("a statement failed: ") + sqlite3_errmsg(db_));
    }
    // Steps to the end, for a statement whose rows are not needed.
    void finish() {
        while (step()) {
        }
    }

    std::int64_t integer(const int column) const { return sqlite3_column_int64(stmt_, column); }
    std::string blob(const int column) const {
        const void* const bytes = sqlite3_column_blob(stmt_, column);
        const int length = sqlite3_column_bytes(stmt_, column);
        return bytes ? std::string(static_cast<const char*>(bytes), static_cast<size_t>(length))
                     : std::string();
    }
    std::string text(const int column) const {
        const auto* const bytes = sqlite3_column_text(stmt_, column);
        const int length = sqlite3_column_bytes(stmt_, column);
        return bytes ? std::string(reinterpret_cast<const char*>(bytes), static_cast<size_t>(length))
                     : std::string();
    }

private:
    void check(const int result) const {
        if (result != SQLITE_OK) {
            throw StoreError(std::string("binding a value failed: ") + sqlite3_errmsg(db_));
        }
    }

    Connection& connection_;
    sqlite3* db_;
    sqlite3_stmt* stmt_;
};

}  // namespace server
