// The SQLite back end: one file, one writer thread that commits whatever queued meanwhile together, a few
// reader connections, a thread that checkpoints the write-ahead log, and while serving one that checks the
// file's integrity. All of it is of this process alone: SQLite serves one server process.
#include <sqlite3.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <ctime>
#include <exception>
#include <filesystem>
#include <functional>
#include <future>
#include <mutex>
#include <thread>

#include <fcntl.h>
#include <unistd.h>
#include <unordered_map>

#include "DatabaseFile.h"
#include "Log.h"
#include "Store.h"
#include "StoreSupport.h"

namespace server {

namespace {

constexpr int kBusyTimeoutMs = 5000;
// Connections for the questions that only read: notes and ad settings.
constexpr int kReaders = 4;
constexpr int kCheckpointMs = 1000;
// Frames of the write-ahead log (4 KiB pages) past which a checkpoint makes it start over.
constexpr int kRestartFrames = 1000;
// A write that succeeded this recently shows the file can be written; past it the health check writes a
// probe of its own.
constexpr std::int64_t kRecentWriteMs = 1000;
// How often the watch looks at the file (its name, size and times) between requests.
constexpr int kWatchMs = 1000;

// Outside the versioned tables: older servers ignore it, and it holds nothing but the health check's probe.
constexpr const char* kProbeTable =
    "CREATE TABLE IF NOT EXISTS health_probe (id INTEGER PRIMARY KEY CHECK (id = 1), at INTEGER NOT NULL)";

std::int64_t steadyMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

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

class SqliteStore final : public Store {
public:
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

SqliteStore::SqliteStore(const std::string& path) : path_(path) {
    // SQLite's allocation statistics take a process-wide lock on every allocation, which all the server's
    // threads would queue on; nothing here reads them.
    static std::once_flag configured;
    std::call_once(configured, [] { sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0); });
    try {
        writer_ = std::make_unique<Connection>(path, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
        // Readers never wait for the writer, and a commit needs no sync of its own: a crash loses at most
        // the last moments, never the file. Checkpoints (which do sync) run on a thread of their own, so
        // that no request waits for the disk.
        writer_->execute("PRAGMA journal_mode = WAL");
        writer_->execute("PRAGMA synchronous = NORMAL");
        writer_->execute("PRAGMA wal_autocheckpoint = 0");
        upgrade(*writer_);
        file_ = std::make_unique<DatabaseFile>(path);
        writer_->file = file_.get();
        for (int i = 0; i < kReaders; ++i) {
            readers_.push_back(std::make_unique<Connection>(path, SQLITE_OPEN_READWRITE));
            readers_.back()->file = file_.get();
        }
        checkpointer_ = std::make_unique<Connection>(path, SQLITE_OPEN_READWRITE);
        // A connection learns that the file is in WAL mode only once it has read it; before, a checkpoint
        // is no more than a no-op.
        checkpointer_->execute("PRAGMA journal_mode = WAL");
    } catch (const StoreError& error) {
        throw StoreError("cannot use the database " + path + ": " + error.what());
    }
    writes_ = std::thread([this] { writeLoop(); });
    checkpoints_ = std::thread([this] { checkpointLoop(); });
}

SqliteStore::~SqliteStore() {
    {
        const std::lock_guard<std::mutex> lock(stopMutex_);
        stopping_ = true;
    }
    stopWake_.notify_all();
    checkpoints_.join();
    if (watches_.joinable()) {
        watches_.join();
    }
    {
        const std::lock_guard<std::mutex> lock(queueMutex_);
        closing_ = true;
    }
    queueWake_.notify_all();
    writes_.join();
}

void SqliteStore::write(const std::function<void(Connection&)>& job) {
    if (file_->problem()) {
        throw StoreUnavailable(file_->fault());
    }
    Write write{&job, {}};
    std::future<void> done = write.done.get_future();
    {
        const std::lock_guard<std::mutex> lock(queueMutex_);
        queue_.push_back(&write);
    }
    queueWake_.notify_one();
    done.get();
}

void SqliteStore::writeLoop() {
    std::vector<Write*> batch;
    while (true) {
        {
            std::unique_lock<std::mutex> lock(queueMutex_);
            queueWake_.wait(lock, [this] { return closing_ || !queue_.empty(); });
            if (queue_.empty()) {
                return;
            }
            batch.swap(queue_);
        }
        // Everything that queued while the last batch was written goes into one transaction: one commit
        // for many requests. Each write has a savepoint of its own, so that one that fails takes no other
        // with it.
        std::vector<std::exception_ptr> errors(batch.size());
        std::exception_ptr failed;
        writing_.store(true, std::memory_order_relaxed);
        try {
            writer_->execute("BEGIN IMMEDIATE");
            for (size_t i = 0; i < batch.size(); ++i) {
                writer_->execute("SAVEPOINT one");
                try {
                    (*batch[i]->job)(*writer_);
                    writer_->execute("RELEASE one");
                } catch (...) {
                    errors[i] = std::current_exception();
                    writer_->execute("ROLLBACK TO one");
                    writer_->execute("RELEASE one");
                }
            }
            writer_->execute("COMMIT");
            lastWriteMs_ = steadyMs();
            lastWriteFailed_ = false;
        } catch (...) {
            failed = std::current_exception();
            sqlite3_exec(writer_->db, "ROLLBACK", nullptr, nullptr, nullptr);
            lastWriteFailed_ = true;
        }
        // What went into a file that is gone or damaged cannot be found again: it is not acknowledged.
        if (!failed && (file_->problem() || !verifyIfChanged())) {
            failed = std::make_exception_ptr(StoreUnavailable(file_->fault()));
        }
        writing_.store(false, std::memory_order_relaxed);
        for (size_t i = 0; i < batch.size(); ++i) {
            if (failed || errors[i]) {
                batch[i]->done.set_exception(failed ? failed : errors[i]);
            } else {
                batch[i]->done.set_value();
            }
        }
        batch.clear();
    }
}

void SqliteStore::checkpointLoop() {
    std::unique_lock<std::mutex> lock(stopMutex_);
    while (
        !stopWake_.wait_for(lock, std::chrono::milliseconds(kCheckpointMs), [this] { return stopping_; })) {
        lock.unlock();
        // A file written by another hand is looked at before more is copied into it.
        verifyIfChanged();
        ++checkpointing_;
        // Passive: copies what no reader still needs and never blocks the writer. A failure now is retried
        // at the next round.
        int frames = 0;
        int copied = 0;
        sqlite3_wal_checkpoint_v2(checkpointer_->db, nullptr, SQLITE_CHECKPOINT_PASSIVE, &frames, &copied);
        // Under steady traffic some reader always holds a recent snapshot, the log is never all copied and
        // never starts over, and it grows without end. Past a bound, a restarting checkpoint waits for the
        // readers of the moment (they are short) so that the next commit writes the log from its start.
        if (frames > kRestartFrames) {
            sqlite3_wal_checkpoint_v2(checkpointer_->db, nullptr, SQLITE_CHECKPOINT_RESTART, nullptr,
                                      nullptr);
        }
        file_->settle();
        ++checkpointing_;
        lock.lock();
    }
}

bool SqliteStore::verifyIfChanged() {
    if (file_->problem()) {
        return false;
    }
    const unsigned before = checkpointing_;
    // While a checkpoint writes, its writes cannot be told from another's: the next look tells.
    if (before % 2 == 1 || !file_->changedSinceSettled() || checkpointing_ != before) {
        return true;
    }
    checkIntegrity();
    if (file_->problem()) {
        return false;
    }
    file_->settle();
    return true;
}

SqliteStore::Connection& SqliteStore::lockReader(std::unique_lock<std::mutex>& lock) {
    const size_t start = nextReader_.fetch_add(1, std::memory_order_relaxed);
    for (size_t i = 0; i < readers_.size(); ++i) {
        Connection& reader = *readers_[(start + i) % readers_.size()];
        lock = std::unique_lock<std::mutex>(reader.mutex, std::try_to_lock);
        if (lock.owns_lock()) {
            return reader;
        }
    }
    Connection& reader = *readers_[start % readers_.size()];
    lock = std::unique_lock<std::mutex>(reader.mutex);
    return reader;
}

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
            taken = sqlite3_changes(writer.db) == 0;
        });
        if (!taken) {
            return id;
        }
        if (attempt >= 3) {
            throw StoreError("no fresh account id could be drawn");
        }
    }
}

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
    return away < 0 ? 0 : away > kMaxAway ? kMaxAway : away;
}

bool SqliteStore::heartbeat(const std::string& id, const std::int64_t now) {
    const std::string key = accountDigest(id);
    bool seen = false;
    write([&](Connection& writer) {
        Statement update(writer, "UPDATE accounts SET last_seen = ?2 WHERE digest = ?1");
        update.bindBlob(1, key).bind(2, now).finish();
        seen = sqlite3_changes(writer.db) > 0;
    });
    return seen;
}

std::int64_t SqliteStore::countAccounts() {
    std::unique_lock<std::mutex> lock;
    Statement count(lockReader(lock), "SELECT count(*) FROM accounts");
    count.step();
    return count.integer(0);
}

std::int64_t SqliteStore::countNotes() {
    std::unique_lock<std::mutex> lock;
    Statement count(lockReader(lock), "SELECT count(*) FROM notes WHERE text <> ''");
    count.step();
    return count.integer(0);
}

StoreStats SqliteStore::stats() {
    // The readers and the writer; a reader whose lock is held serves a request, and looking takes the lock
    // for no longer than that.
    StoreStats stats;
    stats.connections = static_cast<int>(readers_.size()) + 1;
    for (const auto& reader : readers_) {
        if (reader->mutex.try_lock()) {
            reader->mutex.unlock();
        } else {
            ++stats.inUse;
        }
    }
    stats.inUse += writing_.load(std::memory_order_relaxed) ? 1 : 0;
    return stats;
}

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

std::vector<Account> SqliteStore::removeAccount(const std::string& digestPrefix) {
    const DigestRange range = digestRange(digestPrefix);
    std::vector<Account> found;
    write([&](Connection& writer) {
        found.clear();
        {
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
    for (Account& account : found) {
        account.digest = hexDigits(account.digest);
    }
    return found;
}

int SqliteStore::pruneAccounts(const std::int64_t seenBefore) {
    int removed = 0;
    write([&](Connection& writer) {
        Statement entries(writer,
                          "DELETE FROM daily_entries WHERE digest IN "
                          "(SELECT digest FROM accounts WHERE last_seen < ?1)");
        entries.bind(1, seenBefore).finish();
        Statement remove(writer, "DELETE FROM accounts WHERE last_seen < ?1");
        remove.bind(1, seenBefore).finish();
        removed = sqlite3_changes(writer.db);
    });
    return removed;
}

int SqliteStore::addNote(const std::string& text, const std::int64_t now) {
    int id = 0;
    write([&](Connection& writer) {
        Statement insert(
            writer,
            "INSERT INTO notes (id, text, added) "
            "VALUES (max(?3, coalesce((SELECT max(id) FROM notes), 0) + 1), ?1, ?2) RETURNING id");
        insert.bind(1, text).bind(2, now).bind(3, std::int64_t{kFirstNoteID});
        try {
            insert.step();
        } catch (const StoreError&) {
            if (sqlite3_extended_errcode(writer.db) == SQLITE_CONSTRAINT_CHECK) {
                throw StoreError("no note ids are left (the last one is " + std::to_string(kLastNoteID) +
                                 ")");
            }
            throw;
        }
        id = static_cast<int>(insert.integer(0));
        insert.finish();
    });
    return id;
}

std::vector<Note> SqliteStore::notesAfter(const int afterID, const int limit) {
    std::unique_lock<std::mutex> lock;
    Statement select(lockReader(lock),
                     "SELECT id, text FROM notes WHERE id > ?1 AND text <> '' ORDER BY id LIMIT ?2");
    select.bind(1, std::int64_t{afterID}).bind(2, std::int64_t{limit});
    std::vector<Note> notes;
    while (select.step()) {
        notes.push_back(Note{static_cast<int>(select.integer(0)), select.text(1)});
    }
    return notes;
}

bool SqliteStore::editNote(const int id, const std::string& text) {
    if (text.empty()) {
        throw StoreError("a note's new text is empty (note remove takes a note away)");
    }
    bool changed = false;
    write([&](Connection& writer) {
        Statement update(writer, "UPDATE notes SET text = ?2 WHERE id = ?1 AND text <> ''");
        update.bind(1, std::int64_t{id}).bind(2, text).finish();
        changed = sqlite3_changes(writer.db) > 0;
    });
    return changed;
}

bool SqliteStore::removeNote(const int id) {
    bool removed = false;
    write([&](Connection& writer) {
        Statement update(writer, "UPDATE notes SET text = '' WHERE id = ?1 AND text <> ''");
        update.bind(1, std::int64_t{id}).finish();
        removed = sqlite3_changes(writer.db) > 0;
    });
    return removed;
}

std::optional<AdSettings> SqliteStore::findAdSettings(Connection& connection, const std::string& platform,
                                                      const std::string& game) {
    Statement select(connection, std::string("SELECT ") + kAdColumns +
                                     " FROM ad_settings WHERE platform = ?1 AND game = ?2");
    select.bind(1, platform).bind(2, game);
    if (!select.step()) {
        return std::nullopt;
    }
    AdSettings settings;
    settings.bannerUnit = select.text(0);
    for (int i = 0; i < 6; ++i) {
        settings.banner[static_cast<size_t>(i)] = static_cast<int>(select.integer(1 + i));
    }
    settings.insertUnit = select.text(7);
    for (int i = 0; i < 4; ++i) {
        settings.insert[static_cast<size_t>(i)] = static_cast<int>(select.integer(8 + i));
    }
    return settings;
}

AdSettings SqliteStore::adSettings(const std::string& platform, const std::string& game) {
    std::unique_lock<std::mutex> lock;
    Connection& reader = lockReader(lock);
    if (auto settings = findAdSettings(reader, platform, game)) {
        return *settings;
    }
    if (auto settings = findAdSettings(reader, "", "")) {
        return *settings;
    }
    return defaultAdSettings();
}

void SqliteStore::setAdSettings(const std::string& platform, const std::string& game,
                                const AdSettings& settings) {
    write([&](Connection& writer) { writeAdSettings(writer, platform, game, settings); });
}

void SqliteStore::writeAdSettings(Connection& writer, const std::string& platform, const std::string& game,
                                  const AdSettings& settings) {
    Statement upsert(writer, std::string("INSERT OR REPLACE INTO ad_settings (platform, game, ") +
                                 kAdColumns +
                                 ") VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13, ?14)");
    upsert.bind(1, platform).bind(2, game).bind(3, settings.bannerUnit);
    for (int i = 0; i < 6; ++i) {
        upsert.bind(4 + i, std::int64_t{settings.banner[static_cast<size_t>(i)]});
    }
    upsert.bind(10, settings.insertUnit);
    for (int i = 0; i < 4; ++i) {
        upsert.bind(11 + i, std::int64_t{settings.insert[static_cast<size_t>(i)]});
    }
    upsert.finish();
}

std::vector<AdRow> SqliteStore::adRows() {
    std::unique_lock<std::mutex> lock;
    Connection& reader = lockReader(lock);
    std::vector<AdRow> rows;
    {
        Statement select(reader, "SELECT platform, game FROM ad_settings ORDER BY platform, game");
        while (select.step()) {
            rows.push_back(AdRow{select.text(0), select.text(1), {}});
        }
    }
    for (AdRow& row : rows) {
        row.settings = findAdSettings(reader, row.platform, row.game).value_or(AdSettings{});
    }
    return rows;
}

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
                return;
            }
        }
        {
            Statement earlier(writer, "SELECT taps FROM daily_entries WHERE day = ?1 AND digest = ?2");
            earlier.bind(1, day).bindBlob(2, key);
            if (earlier.step()) {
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
        Statement named(writer, "UPDATE accounts SET name = ?2 WHERE digest = ?1");
        named.bindBlob(1, key).bind(2, name).finish();
        outcome = DailyEntry::Entered;
    });
    return outcome;
}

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
                    out.rank = static_cast<int>(mine.integer(1)) + 1;
                }
            }
            Statement best(reader,
                           "SELECT coalesce(a.name, ''), e.score, e.digest = ?2 FROM daily_entries e "
                           "JOIN accounts a ON a.digest = e.digest WHERE e.day = ?1 "
                           "ORDER BY e.score DESC, e.seq LIMIT ?3");
            best.bind(1, day).bindBlob(2, key).bind(3, std::int64_t{top});
            while (best.step()) {
                out.top.push_back(DailyRow{static_cast<int>(out.top.size()) + 1, best.text(0),
                                           static_cast<int>(best.integer(1)), best.integer(2) != 0});
            }
        }
        reader.execute("COMMIT");
        if (!known) {
            return std::nullopt;
        }
    } catch (...) {
        sqlite3_exec(reader.db, "ROLLBACK", nullptr, nullptr, nullptr);
        throw;
    }
    return out;
}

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

bool SqliteStore::reachable() {
    try {
        std::unique_lock<std::mutex> lock;
        Statement one(lockReader(lock), "SELECT 1");
        return one.step();
    } catch (const StoreError&) {
        return false;
    }
}

std::optional<std::string> SqliteStore::healthProblem() {
    if (auto problem = file_->problem()) {
        return problem;
    }
    if (lastWriteFailed_ || steadyMs() - lastWriteMs_ >= kRecentWriteMs) {
        try {
            write([](Connection& writer) {
                Statement probe(writer,
                                "INSERT INTO health_probe (id, at) VALUES (1, ?1) "
                                "ON CONFLICT (id) DO UPDATE SET at = excluded.at");
                probe.bind(1, static_cast<std::int64_t>(std::time(nullptr))).finish();
            });
        } catch (const StoreUnavailable&) {
            return file_->problem().value_or("database unavailable");
        } catch (const StoreError& error) {
            if (!unwritable_.exchange(true)) {
                logLine(
                    "the database %s cannot be written (%s): /health answers 503 until a write "
                    "succeeds",
                    path_.c_str(), error.what());
            }
            return "database not writable";
        }
    }
    if (unwritable_.exchange(false)) {
        logLine("the database %s can be written again", path_.c_str());
    }
    return std::nullopt;
}

void SqliteStore::watch(const int seconds) {
    if (!watches_.joinable()) {
        watches_ = std::thread([this, seconds] { watchLoop(seconds); });
    }
}

void SqliteStore::watchLoop(const int seconds) {
    // The first check at once: a server started on a damaged file says so before it is sent anyone.
    std::int64_t nextCheck = 0;
    std::unique_lock<std::mutex> lock(stopMutex_);
    while (true) {
        lock.unlock();
        // The file is looked at between requests too, so that the log tells of a fault at once.
        bool sound = verifyIfChanged();
        if (sound && seconds > 0 && steadyMs() >= nextCheck) {
            checkIntegrity();
            sound = !file_->problem();
            nextCheck = steadyMs() + std::int64_t{seconds} * 1000;
        }
        lock.lock();
        if (!sound ||
            stopWake_.wait_for(lock, std::chrono::milliseconds(kWatchMs), [this] { return stopping_; })) {
            return;
        }
    }
}

void SqliteStore::checkIntegrity() {
    // Only the file that was opened: another one at its path is no proof of it.
    if (file_->problem()) {
        return;
    }
    // Opening an empty file with a log beside it, SQLite takes the log for a leftover and deletes it; the
    // file is damaged either way, and the log may still be worth saving.
    std::error_code unknown;
    if (std::filesystem::file_size(path_, unknown) == 0 && !unknown) {
        file_->damaged("the file is empty");
        return;
    }
    int code = SQLITE_OK;
    std::string verdict = "ok";
    try {
        // A connection of its own, opened anew each time: one with pages in its cache would read those
        // rather than what the file holds now.
        Connection fresh(path_, SQLITE_OPEN_READWRITE);
        fresh.file = file_.get();
        try {
            {
                Statement check(fresh, "PRAGMA quick_check(1)");
                verdict = check.step() ? check.text(0) : "no answer";
            }
            if (verdict == "ok") {
                Statement tables(fresh, "SELECT count(*) FROM accounts, notes, ad_settings WHERE 0");
                tables.step();
            }
        } catch (const StoreUnavailable&) {
            return;
        } catch (const StoreError& error) {
            code = sqlite3_errcode(fresh.db) & 0xFF;
            verdict = error.what();
        }
    } catch (const StoreError&) {
        // Not opened: the watch's look at the name tells whether it is gone.
        return;
    }
    // A table missing is as damaged as a page; a busy or failing disk is tried again at the next round.
    if (verdict != "ok" && (code == SQLITE_OK || code == SQLITE_ERROR)) {
        file_->damaged("integrity check: " + verdict);
    }
}

std::unique_ptr<Store> openSqliteStore(const std::string& path) {
    return std::make_unique<SqliteStore>(path);
}

std::optional<std::string> checkSqliteStore(const std::string& path) {
    try {
        // Read only and never created: a check changes nothing.
        SqliteStore::Connection connection(path, SQLITE_OPEN_READONLY);
        const int version = SqliteStore::schemaVersion(connection);
        if (version != Store::kSchemaVersion) {
            return "the database " + path + " has schema version " + std::to_string(version) +
                   ", this server uses " + std::to_string(Store::kSchemaVersion) +
                   (version < Store::kSchemaVersion ? " (serve upgrades it)" : "");
        }
        SqliteStore::Statement tables(
            connection,
            "SELECT count(*), max(name) FROM accounts, notes, ad_settings, daily_entries WHERE 0");
        tables.step();
        return std::nullopt;
    } catch (const StoreError& error) {
        return "cannot use the database " + path + ": " + error.what();
    }
}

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
        sqlite3_sleep(kBusyTimeoutMs / 200);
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
