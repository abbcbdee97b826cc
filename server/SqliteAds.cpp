// The SQLite back end's ad settings: the default row and a row per platform and game.
#include "SqliteStore.h"

#include "StoreSupport.h"

namespace server {

// Reads and writes ad settings as rows of twelve values behind a platform and game key. A lookup
// goes from the exact pair to the default row and then to defaultAdSettings(). The helpers that
// take a connection leave locking and transactions to their callers, which lets adSettings and
// adRows make several lookups under one reader lock. Reading and writing both rely on the column
// order in kAdColumns.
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
    // Result columns 1 to 6 fill banner, 7 is the insert unit and 8 to 11 fill insert; a change to
    // kAdColumns must be matched here and in writeAdSettings.
    for (int i = 0; i < 6; ++i) {
        settings.banner[static_cast<size_t>(i)] = static_cast<int>(select.integer(1 + i));
    }
    settings.insertUnit = select.text(7);
    for (int i = 0; i < 4; ++i) {
        settings.insert[static_cast<size_t>(i)] = static_cast<int>(select.integer(8 + i));
    }
    return settings;
}

// The first row found is returned whole: its values are not merged with the default row's.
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

// Replaces the whole row of an existing pair, so the settings passed in must be complete.
// Parameters 1 and 2 are the key, 3 the banner unit, 4 to 9 banner, 10 the insert unit and 11 to
// 14 insert.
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
        // The keys are collected first, and this statement ends with its block before the lookups
        // below prepare their own.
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

}  // namespace server
