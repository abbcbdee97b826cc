#include "Store.h"

#include <openssl/evp.h>
#include <sys/random.h>

#include <cerrno>
#include <cstdio>

#include "Settings.h"

namespace server {

namespace {

constexpr int kIdBytes = 16;
constexpr int kBusyTimeoutMs = 5000;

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

constexpr const char* kAdColumns =
    "banner_unit, banner_menu, banner_round, banner_options, banner_pause, banner_win, banner_over, "
    "insert_unit, insert_first, insert_win, insert_over, insert_end";

std::string randomID() {
    unsigned char bytes[kIdBytes] = {};
    size_t got = 0;
    while (got < sizeof bytes) {
        const ssize_t n = getrandom(bytes + got, sizeof bytes - got, 0);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            throw StoreError("the system's random source failed");
        }
        got += static_cast<size_t>(n);
    }
    static constexpr char kHex[] = "0123456789abcdef";
    std::string id;
    for (const unsigned char b : bytes) {
        id += kHex[b >> 4];
        id += kHex[b & 0x0F];
    }
    return id;
}

// Ids carry 128 random bits, so a plain digest is enough to make the stored keys useless for logging in.
std::string digest(const std::string& id) {
    unsigned char out[EVP_MAX_MD_SIZE] = {};
    unsigned int length = 0;
    if (EVP_Digest(id.data(), id.size(), out, &length, EVP_sha256(), nullptr) != 1) {
        throw StoreError("hashing an account id failed");
    }
    return std::string(reinterpret_cast<const char*>(out), length);
}

}  // namespace

bool AdSettings::operator==(const AdSettings& other) const {
    return bannerUnit == other.bannerUnit && banner == other.banner && insertUnit == other.insertUnit &&
           insert == other.insert;
}

// A prepared statement with bound parameters; finalized when it goes out of scope.
class Store::Statement {
public:
    Statement(sqlite3* db, const char* sql) : db_(db) {
        if (sqlite3_prepare_v2(db, sql, -1, &stmt_, nullptr) != SQLITE_OK) {
            throw StoreError(std::string("preparing a statement failed: ") + sqlite3_errmsg(db));
        }
    }
    ~Statement() { sqlite3_finalize(stmt_); }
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
        throw StoreError(std::string("a statement failed: ") + sqlite3_errmsg(db_));
    }

    std::int64_t integer(const int column) const { return sqlite3_column_int64(stmt_, column); }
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

    sqlite3* db_;
    sqlite3_stmt* stmt_ = nullptr;
};

Store::Store(const std::string& path) {
    if (sqlite3_open_v2(path.c_str(), &db_,
                        SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX,
                        nullptr) != SQLITE_OK) {
        const std::string message = db_ ? sqlite3_errmsg(db_) : "out of memory";
        sqlite3_close(db_);
        db_ = nullptr;
        throw StoreError("cannot open the database " + path + ": " + message);
    }
    try {
        sqlite3_busy_timeout(db_, kBusyTimeoutMs);
        // Readers never wait for the writer, and a commit needs no sync of its own: a crash loses at most
        // the last moments, never the file.
        execute("PRAGMA journal_mode = WAL");
        execute("PRAGMA synchronous = NORMAL");
        execute("PRAGMA foreign_keys = ON");
        execute(kSchema);
        if (!findAdSettings("", "")) {
            setAdSettings("", "", defaultAdSettings());
        }
    } catch (const StoreError& error) {
        sqlite3_close(db_);
        db_ = nullptr;
        throw StoreError("cannot use the database " + path + ": " + error.what());
    }
}

Store::~Store() {
    sqlite3_close(db_);
}

void Store::execute(const char* sql) {
    char* message = nullptr;
    if (sqlite3_exec(db_, sql, nullptr, nullptr, &message) != SQLITE_OK) {
        const std::string text = message ? message : sqlite3_errmsg(db_);
        sqlite3_free(message);
        throw StoreError(text);
    }
}

std::string Store::createAccount(const std::string& platform, const std::int64_t now) {
    const std::string id = randomID();
    const std::lock_guard<std::mutex> lock(mutex_);
    Statement insert(db_,
                     "INSERT INTO accounts (digest, platform, created, last_seen) VALUES (?1, ?2, ?3, ?3)");
    insert.bindBlob(1, digest(id)).bind(2, platform).bind(3, now).step();
    return id;
}

std::optional<std::int64_t> Store::logIn(const std::string& id, const std::int64_t now) {
    const std::string key = digest(id);
    const std::lock_guard<std::mutex> lock(mutex_);
    // The old time read and the new one written in one transaction, so that two log-ins never both report
    // the same time away.
    execute("BEGIN IMMEDIATE");
    try {
        Statement select(db_, "SELECT last_seen FROM accounts WHERE digest = ?1");
        select.bindBlob(1, key);
        if (!select.step()) {
            execute("COMMIT");
            return std::nullopt;
        }
        const std::int64_t before = select.integer(0);
        Statement update(db_, "UPDATE accounts SET last_seen = ?2 WHERE digest = ?1");
        update.bindBlob(1, key).bind(2, now).step();
        execute("COMMIT");
        const std::int64_t away = now - before;
        return away < 0 ? 0 : away > kMaxAway ? kMaxAway : away;
    } catch (const StoreError&) {
        sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
        throw;
    }
}

bool Store::heartbeat(const std::string& id, const std::int64_t now) {
    const std::string key = digest(id);
    const std::lock_guard<std::mutex> lock(mutex_);
    Statement update(db_, "UPDATE accounts SET last_seen = ?2 WHERE digest = ?1");
    update.bindBlob(1, key).bind(2, now).step();
    return sqlite3_changes(db_) > 0;
}

std::int64_t Store::countAccounts() {
    const std::lock_guard<std::mutex> lock(mutex_);
    Statement count(db_, "SELECT count(*) FROM accounts");
    count.step();
    return count.integer(0);
}

int Store::backdateAccounts(const std::string& id, const std::int64_t seconds) {
    const std::lock_guard<std::mutex> lock(mutex_);
    if (id.empty()) {
        Statement update(db_, "UPDATE accounts SET last_seen = last_seen - ?1");
        update.bind(1, seconds).step();
    } else {
        Statement update(db_, "UPDATE accounts SET last_seen = last_seen - ?1 WHERE digest = ?2");
        update.bind(1, seconds).bindBlob(2, digest(id)).step();
    }
    return sqlite3_changes(db_);
}

int Store::addNote(const std::string& text, const std::int64_t now) {
    const std::lock_guard<std::mutex> lock(mutex_);
    Statement insert(db_,
                     "INSERT INTO notes (id, text, added) "
                     "VALUES (max(?3, coalesce((SELECT max(id) FROM notes), 0) + 1), ?1, ?2) RETURNING id");
    insert.bind(1, text).bind(2, now).bind(3, std::int64_t{kFirstNoteID});
    try {
        insert.step();
    } catch (const StoreError&) {
        if (sqlite3_extended_errcode(db_) == SQLITE_CONSTRAINT_CHECK) {
            throw StoreError("no note ids are left (the last one is " + std::to_string(kLastNoteID) + ")");
        }
        throw;
    }
    const int id = static_cast<int>(insert.integer(0));
    while (insert.step()) {
    }
    return id;
}

std::vector<Note> Store::notesAfter(const int afterID, const int limit) {
    const std::lock_guard<std::mutex> lock(mutex_);
    Statement select(db_, "SELECT id, text FROM notes WHERE id > ?1 ORDER BY id LIMIT ?2");
    select.bind(1, std::int64_t{afterID}).bind(2, std::int64_t{limit});
    std::vector<Note> notes;
    while (select.step()) {
        notes.push_back(Note{static_cast<int>(select.integer(0)), select.text(1)});
    }
    return notes;
}

std::optional<AdSettings> Store::findAdSettings(const std::string& platform, const std::string& game) {
    Statement select(
        db_, (std::string("SELECT ") + kAdColumns + " FROM ad_settings WHERE platform = ?1 AND game = ?2")
                 .c_str());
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

AdSettings Store::adSettings(const std::string& platform, const std::string& game) {
    const std::lock_guard<std::mutex> lock(mutex_);
    if (auto settings = findAdSettings(platform, game)) {
        return *settings;
    }
    if (auto settings = findAdSettings("", "")) {
        return *settings;
    }
    return defaultAdSettings();
}

void Store::setAdSettings(const std::string& platform, const std::string& game, const AdSettings& settings) {
    const std::lock_guard<std::mutex> lock(mutex_);
    Statement upsert(db_, (std::string("INSERT OR REPLACE INTO ad_settings (platform, game, ") + kAdColumns +
                           ") VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13, ?14)")
                              .c_str());
    upsert.bind(1, platform).bind(2, game).bind(3, settings.bannerUnit);
    for (int i = 0; i < 6; ++i) {
        upsert.bind(4 + i, std::int64_t{settings.banner[static_cast<size_t>(i)]});
    }
    upsert.bind(10, settings.insertUnit);
    for (int i = 0; i < 4; ++i) {
        upsert.bind(11 + i, std::int64_t{settings.insert[static_cast<size_t>(i)]});
    }
    upsert.step();
}

std::vector<AdRow> Store::adRows() {
    const std::lock_guard<std::mutex> lock(mutex_);
    Statement select(db_, "SELECT platform, game FROM ad_settings ORDER BY platform, game");
    std::vector<AdRow> rows;
    while (select.step()) {
        rows.push_back(AdRow{select.text(0), select.text(1), {}});
    }
    for (AdRow& row : rows) {
        row.settings = findAdSettings(row.platform, row.game).value_or(AdSettings{});
    }
    return rows;
}

AdSettings Store::defaultAdSettings() {
    AdSettings settings;
    settings.bannerUnit = settings::kBannerUnitId;
    settings.insertUnit = settings::kInsertUnitId;
    return settings;
}

}  // namespace server
