// The SQLite back end: one file, one writer thread that commits whatever queued meanwhile together, a few
// reader connections, a thread that checkpoints the write-ahead log, and while serving one that checks the
// file's integrity. All of it is of this process alone: SQLite serves one server process.
#include "SqliteStore.h"

#include <algorithm>
#include <chrono>
#include <ctime>
#include <exception>
#include <filesystem>

#include "Log.h"
#include "StoreSupport.h"

namespace server {

namespace {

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

std::int64_t steadyMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

}  // namespace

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

}  // namespace server
