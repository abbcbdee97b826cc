// The store on each back end: its schema created, upgraded in place (from a database the first schema's
// server wrote) and refused when newer, the daily board's entries and ranks, and ids that stay unique when
// several stores (as several server processes would) write to one database at once.
#include <algorithm>
#include <filesystem>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "ServerKit.h"
#include "Store.h"
#include "StoreSupport.h"

namespace {

class StoreOn : public ::testing::TestWithParam<const char*> {
protected:
    void SetUp() override {
        std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        std::replace(name.begin(), name.end(), '/', '-');
        dir = serverkit::scratch("store-" + name);
        database = serverkit::freshDatabase(GetParam(), dir, name);
        SERVERKIT_SKIP_WITHOUT(database);
    }

    // The fixture of schema version 1 (tests/server/fixtures) as the fresh database `into`.
    void loadFirstSchema(const std::string& into) const {
        const std::string fixtures = std::string(QUARVEL_SOURCE_DIR) + "/tests/server/fixtures/";
        if (std::string(GetParam()) == "sqlite") {
            std::filesystem::copy_file(fixtures + "schema-v1.db", into);
        } else {
            serverkit::Postgres::execute(into, serverkit::readAll(fixtures + "schema-v1.sql"));
        }
    }

    std::string dir;
    std::string database;
};

// The two accounts of both fixtures.
const char* const kFixtureAccounts[] = {"0ce1ab9341b870e33b3317e8023a6a49",
                                        "83533415d5b4049640f81ba0eac8decb"};

TEST_P(StoreOn, AnOlderSchemaIsUpgradedInPlaceAndANewerOneRefused) {
    {
        const auto store = server::openStore(database);
        store->addNote("kept", 5);
        store->createAccount("google_play", 7);
    }
    EXPECT_EQ(serverkit::sql(database, "SELECT version FROM schema_version"), "2\n");
    EXPECT_FALSE(server::checkStore(database)) << *server::checkStore(database);
    // A database made before versions were kept has the first schema's tables but no version: it is
    // upgraded, not emptied.
    std::filesystem::create_directories(dir + "/unversioned");
    const std::string unversioned = serverkit::freshDatabase(GetParam(), dir + "/unversioned", "unversioned");
    loadFirstSchema(unversioned);
    serverkit::sql(unversioned, "DROP TABLE schema_version");
    const auto old = server::checkStore(unversioned);
    ASSERT_TRUE(old);
    EXPECT_NE(old->find("version 0"), std::string::npos) << *old;
    {
        const auto store = server::openStore(unversioned);
        ASSERT_EQ(store->notesAfter(0, 10).size(), 1u);
        EXPECT_EQ(store->countAccounts(), 2);
        EXPECT_EQ(store->addNote("next", 6), 12);
    }
    EXPECT_EQ(serverkit::sql(unversioned, "SELECT version FROM schema_version"), "2\n");
    EXPECT_FALSE(server::checkStore(unversioned)) << *server::checkStore(unversioned);
    // One written by a later server is left alone.
    serverkit::sql(database, "UPDATE schema_version SET version = 99");
    try {
        server::openStore(database);
        ADD_FAILURE() << "a newer schema was taken";
    } catch (const server::StoreError& error) {
        EXPECT_NE(std::string(error.what()).find("newer"), std::string::npos) << error.what();
    }
    EXPECT_TRUE(server::checkStore(database));
    EXPECT_EQ(serverkit::sql(database, "SELECT count(*) FROM notes"), "1\n");
}

TEST_P(StoreOn, TheFirstSchemasDatabaseIsUpgradedInPlaceWithEverythingKeptAndTakesDailyEntries) {
    loadFirstSchema(database);
    const auto before = server::checkStore(database);
    ASSERT_TRUE(before);
    EXPECT_NE(before->find("schema version 1, this server uses 2 (serve upgrades it)"), std::string::npos)
        << *before;
    {
        const auto store = server::openStore(database);
        EXPECT_EQ(serverkit::sql(database, "SELECT version FROM schema_version"), "2\n");
        // What the first schema held: the accounts (they log in by their ids), the note, the ad row.
        EXPECT_EQ(store->countAccounts(), 2);
        for (const char* id : kFixtureAccounts) {
            EXPECT_TRUE(store->logIn(id, 1'800'000'000)) << id;
        }
        const std::vector<server::Note> notes = store->notesAfter(0, 10);
        ASSERT_EQ(notes.size(), 1u);
        EXPECT_EQ(notes[0].text, "Kept across the upgrade");
        EXPECT_EQ(store->adSettings("google_play", "quarvel").banner[0], 2);
        EXPECT_EQ(serverkit::sql(database, "SELECT count(*) FROM accounts WHERE name IS NULL"), "2\n");
        // And the accounts take part in the daily board: the latest name, ranks by score then entry.
        const std::int64_t day = 20'820;
        EXPECT_EQ(store->enterDaily(kFixtureAccounts[0], day, "First", 4000, "ab", 10),
                  server::DailyEntry::Entered);
        EXPECT_EQ(store->enterDaily(kFixtureAccounts[1], day, "Second", 4000, "cd", 9),
                  server::DailyEntry::Entered);
        EXPECT_EQ(store->enterDaily(kFixtureAccounts[1], day, "Second", 4000, "cd", 11),
                  server::DailyEntry::Repeated);
        EXPECT_EQ(store->enterDaily(kFixtureAccounts[1], day, "Second", 5000, "ef", 12),
                  server::DailyEntry::Taken);
        EXPECT_EQ(store->enterDaily(std::string(32, 'f'), day, "Nobody", 1, "gh", 13),
                  server::DailyEntry::NoAccount);
        EXPECT_TRUE(store->renameAccount(kFixtureAccounts[0], "Renamed"));
        EXPECT_FALSE(store->renameAccount(std::string(32, 'f'), "Nobody"));
        const auto table = store->standings(day, kFixtureAccounts[1], 10);
        ASSERT_TRUE(table);
        EXPECT_EQ(table->entries, 2);
        EXPECT_EQ(table->score, 4000);
        EXPECT_EQ(table->rank, 2);
        ASSERT_EQ(table->top.size(), 2u);
        EXPECT_EQ(table->top[0].name, "Renamed");
        EXPECT_FALSE(table->top[0].isThePlayer);
        EXPECT_EQ(table->top[1].name, "Second");
        EXPECT_TRUE(table->top[1].isThePlayer);
        EXPECT_FALSE(store->standings(day, std::string(32, 'f'), 10));
        EXPECT_EQ(store->standings(day + 1, "", 10)->entries, 0);
    }
    EXPECT_FALSE(server::checkStore(database)) << *server::checkStore(database);
    // Opened again, nothing is upgraded twice.
    EXPECT_EQ(server::openStore(database)->standings(20'820, "", 10)->entries, 2);
}

TEST_P(StoreOn, SeveralStoresOnOneDatabaseHandOutUniqueIncreasingIds) {
    // Two stores stand for two server processes; each writes from several threads at once.
    const auto first = server::openStore(database);
    const auto second = server::openStore(database);
    constexpr int kThreads = 4;
    constexpr int kEach = 15;
    std::vector<std::vector<int>> noteIDs(2 * kThreads);
    std::vector<std::vector<std::string>> accounts(2 * kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < 2 * kThreads; ++t) {
        server::Store& store = t % 2 ? *second : *first;
        threads.emplace_back([&, t] {
            for (int i = 0; i < kEach; ++i) {
                noteIDs[static_cast<size_t>(t)].push_back(store.addNote("n", i));
                accounts[static_cast<size_t>(t)].push_back(store.createAccount("google_play", i));
            }
        });
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
    std::set<int> ids;
    std::set<std::string> distinct;
    for (int t = 0; t < 2 * kThreads; ++t) {
        // Each thread sees its own ids grow.
        EXPECT_TRUE(
            std::is_sorted(noteIDs[static_cast<size_t>(t)].begin(), noteIDs[static_cast<size_t>(t)].end()));
        ids.insert(noteIDs[static_cast<size_t>(t)].begin(), noteIDs[static_cast<size_t>(t)].end());
        distinct.insert(accounts[static_cast<size_t>(t)].begin(), accounts[static_cast<size_t>(t)].end());
    }
    constexpr int kAll = 2 * kThreads * kEach;
    ASSERT_EQ(ids.size(), static_cast<size_t>(kAll));
    // No gaps either: 11 onwards, one after another.
    EXPECT_EQ(*ids.begin(), server::Store::kFirstNoteID);
    EXPECT_EQ(*ids.rbegin(), server::Store::kFirstNoteID + kAll - 1);
    EXPECT_EQ(distinct.size(), static_cast<size_t>(kAll));
    EXPECT_EQ(first->countAccounts(), kAll);
    // What one store wrote the other reads at once.
    EXPECT_EQ(second->notesAfter(0, 1000).size(), static_cast<size_t>(kAll));
}

TEST_P(StoreOn, TheNoteIdsEndAtTheLastOneTheGameKeeps) {
    const auto store = server::openStore(database);
    serverkit::sql(database, "INSERT INTO notes (id, text, added) VALUES (99997, 'late', 0)");
    EXPECT_EQ(store->addNote("last", 0), server::Store::kLastNoteID);
    try {
        store->addNote("one too many", 0);
        ADD_FAILURE() << "a note beyond the last id was added";
    } catch (const server::StoreError& error) {
        EXPECT_NE(std::string(error.what()).find("no note ids are left"), std::string::npos) << error.what();
    }
    // The store goes on after the refusal.
    EXPECT_EQ(store->notesAfter(99996, 10).size(), 2u);
    EXPECT_EQ(store->createAccount("google_play", 0).size(), 32u);
}

TEST_P(StoreOn, AnEditedNoteIsServedNewAndARemovedOneNeverAgainNorItsId) {
    const auto store = server::openStore(database);
    for (const char* text : {"first", "second", "third"}) {
        store->addNote(text, 1);
    }
    EXPECT_TRUE(store->editNote(12, "second, mended"));
    EXPECT_TRUE(store->removeNote(13));
    // A game that has nothing, and one that already has the first note.
    for (const int after : {0, 11}) {
        std::vector<std::string> served;
        for (const server::Note& note : store->notesAfter(after, 20)) {
            served.push_back(std::to_string(note.id) + " " + note.text);
        }
        const std::vector<std::string> expected =
            after == 0 ? std::vector<std::string>{"11 first", "12 second, mended"}
                       : std::vector<std::string>{"12 second, mended"};
        EXPECT_EQ(served, expected);
    }
    // A game that downloaded 13 before it went asks after 13: the next note must not come under 13 again.
    EXPECT_EQ(store->addNote("fourth", 2), 14);
    ASSERT_EQ(store->notesAfter(12, 20).size(), 1u);
    EXPECT_EQ(store->notesAfter(12, 20)[0].id, 14);
    // Removing the newest note keeps its id taken as well.
    EXPECT_TRUE(store->removeNote(14));
    EXPECT_EQ(store->addNote("fifth", 3), 15);
    // The removed text is gone from the database, not only hidden.
    EXPECT_EQ(serverkit::sql(database, "SELECT count(*) FROM notes WHERE text = 'third'"), "0\n");
    // Neither an id that is not there nor a removed one can be changed or removed; nothing else changes.
    for (const int id : {13, 14, 16, 99998}) {
        EXPECT_FALSE(store->editNote(id, "back")) << id;
        EXPECT_FALSE(store->removeNote(id)) << id;
    }
    EXPECT_THROW(store->editNote(11, ""), server::StoreError);
    EXPECT_EQ(store->notesAfter(0, 20).size(), 3u);
    // The reply's limit counts the notes served, not the removed rows between them.
    for (int i = 0; i < 5; ++i) {
        store->removeNote(store->addNote("gone", 4));
    }
    store->addNote("after the gap", 5);
    const auto two = store->notesAfter(11, 2);
    ASSERT_EQ(two.size(), 2u);
    EXPECT_EQ(two[1].id, 15);
    EXPECT_EQ(store->notesAfter(15, 1).at(0).text, "after the gap");
}

// The digests of the accounts the test made, as hex.
std::vector<std::string> digestsOf(const std::string& database) {
    const bool postgres = database.rfind("postgresql://", 0) == 0;
    std::istringstream rows(
        serverkit::sql(database, postgres ? "SELECT encode(digest, 'hex') FROM accounts ORDER BY 1"
                                          : "SELECT lower(hex(digest)) FROM accounts ORDER BY 1"));
    std::vector<std::string> digests;
    for (std::string row; std::getline(rows, row);) {
        digests.push_back(row);
    }
    return digests;
}

TEST_P(StoreOn, AnAccountIsRemovedByTheBeginningOfItsDigestOnlyWhenThatNamesOne) {
    const auto store = server::openStore(database);
    const std::string kept = store->createAccount("google_play", 100);
    const std::string removed = store->createAccount("google_play", 200);
    ASSERT_EQ(digestsOf(database).size(), 2u);
    // Two accounts whose digests share their first 16 digits, and one whose digest is all f (no digest
    // follows it), written as a database would hold them.
    const bool postgres = database.rfind("postgresql://", 0) == 0;
    const std::string twin = std::string(16, 'a');
    for (const std::string& digest :
         {twin + std::string(48, '0'), twin + std::string(47, '0') + "1", std::string(64, 'f')}) {
        serverkit::sql(database,
                       std::string("INSERT INTO accounts (digest, platform, created, last_seen) VALUES (") +
                           (postgres ? "decode('" + digest + "', 'hex')" : "x'" + digest + "'") +
                           ", 'google_play', 1, 1)");
    }
    const std::string digest = server::hexDigits(server::accountDigest(removed));
    const std::vector<std::string> stored = digestsOf(database);
    ASSERT_NE(std::find(stored.begin(), stored.end(), digest), stored.end());

    // Ambiguous: both twins are named and neither is removed.
    const auto both = store->removeAccount(twin);
    EXPECT_EQ(both.size(), 2u);
    EXPECT_EQ(store->countAccounts(), 5);
    // More digits tell them apart; the full digest in capitals names one as well.
    const auto one = store->removeAccount(twin + std::string(47, '0') + "1");
    ASSERT_EQ(one.size(), 1u);
    EXPECT_EQ(one[0].digest, twin + std::string(47, '0') + "1");
    ASSERT_EQ(store->removeAccount(std::string(16, 'F')).size(), 1u);

    // The account has entered the daily board, which goes with it; the other stays on it.
    ASSERT_EQ(store->enterDaily(removed, 20000, "Leaving", 500, std::string(4, '\x01'), 250),
              server::DailyEntry::Entered);
    ASSERT_EQ(store->enterDaily(kept, 20000, "Staying", 400, std::string(4, '\x02'), 250),
              server::DailyEntry::Entered);
    const auto found = store->removeAccount(digest.substr(0, server::Store::kDigestDigits));
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].digest, digest);
    EXPECT_EQ(found[0].platform, "google_play");
    EXPECT_EQ(found[0].created, 200);
    EXPECT_EQ(store->countAccounts(), 2);
    // The removed player's game is told its account is gone; the other logs in as before.
    EXPECT_FALSE(store->logIn(removed, 300));
    EXPECT_TRUE(store->logIn(kept, 300));
    const auto board = store->standings(20000, kept, 10);
    ASSERT_TRUE(board);
    EXPECT_EQ(board->entries, 1);
    EXPECT_EQ(board->rank, 1);
    ASSERT_EQ(board->top.size(), 1u);
    EXPECT_EQ(board->top[0].name, "Staying");
    EXPECT_TRUE(store->removeAccount(digest).empty());
    for (const std::string& wrong : {std::string(15, 'a'), std::string(65, 'a'), std::string(16, 'g')}) {
        EXPECT_THROW(store->removeAccount(wrong), server::StoreError) << wrong;
    }
    EXPECT_EQ(store->countAccounts(), 2);
}

TEST_P(StoreOn, PruningRemovesTheAccountsLastSeenBeforeTheTimeAlone) {
    const auto store = server::openStore(database);
    const std::string old = store->createAccount("google_play", 1000);
    const std::string edge = store->createAccount("google_play", 5000);
    const std::string recent = store->createAccount("google_play", 1000);
    // A log-in or a heartbeat is what keeps an account; the daily board's entries go with their account.
    ASSERT_TRUE(store->heartbeat(recent, 9000));
    ASSERT_EQ(store->enterDaily(old, 7, "Old", 100, std::string(2, '\x03'), 1000),
              server::DailyEntry::Entered);
    ASSERT_EQ(store->enterDaily(recent, 7, "Recent", 90, std::string(2, '\x04'), 1000),
              server::DailyEntry::Entered);
    EXPECT_EQ(store->pruneAccounts(5000), 1);
    const auto board = store->standings(7, "", 10);
    ASSERT_TRUE(board);
    EXPECT_EQ(board->entries, 1);
    ASSERT_EQ(board->top.size(), 1u);
    EXPECT_EQ(board->top[0].name, "Recent");
    EXPECT_FALSE(store->logIn(old, 9000));
    EXPECT_TRUE(store->logIn(edge, 9000));
    EXPECT_TRUE(store->logIn(recent, 9000));
    EXPECT_EQ(store->pruneAccounts(5000), 0);
    EXPECT_EQ(store->countAccounts(), 2);
}

INSTANTIATE_TEST_SUITE_P(Backends, StoreOn, ::testing::ValuesIn(serverkit::kBackends),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                             return std::string(info.param);
                         });

TEST(StoreNames, AConnectionURIIsShownWithoutItsPassword) {
    struct Case {
        const char* where;
        const char* shown;
    };
    for (const Case& c : {
             Case{"/var/lib/quarvel/server.db", "/var/lib/quarvel/server.db"},
             Case{"postgresql://quarvel:hunter2@db.internal:5432/quarvel",
                  "postgresql://quarvel:***@db.internal:5432/quarvel"},
             Case{"postgres://quarvel@db.internal/quarvel", "postgres://quarvel@db.internal/quarvel"},
             Case{"postgresql:///quarvel?host=/run/postgresql&password=hunter2&sslmode=require",
                  "postgresql:///quarvel?host=/run/postgresql&password=***&sslmode=require"},
             Case{"postgresql://a:b@/q?password=c", "postgresql://a:***@/q?password=***"},
         }) {
        EXPECT_EQ(server::displayName(c.where), c.shown);
        EXPECT_EQ(server::isPostgresURI(c.where), std::string(c.where).rfind("postgres", 0) == 0);
    }
}

}  // namespace
