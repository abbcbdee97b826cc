// The player records in the settings store: the first launch, what loading and saving write, the high
// score that only rises, the two user records saved together, and records cut short by damaged storage.
#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <string>
#include <vector>

#include "RecordKit.h"
#include "Settings.h"
#include "engine/Log.h"

namespace {

using recordkit::Bytes;
using recordkit::kAccount;
using recordkit::kOtherAccount;
using recordkit::launchState;
using recordkit::storeBytes;
using recordkit::storedBytes;
using recordkit::Writer;

// Adds nothing to RecordTest but the suite's name. GoogleTest builds a new fixture object for each
// test, so every test starts with an empty RecordingStore of its own.
class PlayerRecords : public recordkit::RecordTest {};

// The order in which loadAll() makes the keys appear in the store on a first launch.
// UserDB::loadRMS() accounts for two of them, so five loads give six keys.
const char* const kBootOrder[] = {"ad_db", "user_db", "user_db2", "g_db", "pop_db", "l_db"};

// The order of the calls matters: the first-launch test compares the keys written with kBootOrder
// element by element, so a load moved here must move there too.
void loadAll() {
    AdDB::loadRMS();
    UserDB::loadRMS();
    GoldDB::loadRMS();
    PopDB::loadRMS();
    LifeDB::loadRMS();
}

// The first-launch bytes of ad_db in field order: the banner id and its six limits, the insert id
// and its four limits, then the refresh index 3.
Bytes defaultAd() {
    Writer w;
    w.s(settings::kBannerUnitId);
    for (int i = 0; i < 6; ++i) {
        w.i(0);
    }
    w.s(settings::kInsertUnitId);
    for (int i = 0; i < 4; ++i) {
        w.i(0);
    }
    return w.i(3).bytes();
}

// A pop_db record of ten ints: the score, then nine reserved ones. With reserved 0 these are all
// zero; any other value counts upwards, so 1 gives 1, 2, ... 9 and a rewrite that zeroes them can
// be told from one that copies them.
Bytes highScoreRecord(const int score, const int reserved) {
    Writer w;
    w.i(score);
    for (int i = 0; i < 9; ++i) {
        w.i(reserved == 0 ? 0 : reserved + i);
    }
    return w.bytes();
}

}  // namespace

// Runs the loads twice on one store. The first run must fill in and save the defaults; the second
// finds the six records in place and must leave them alone.
TEST_F(PlayerRecords, FirstLaunchCreatesEveryRecordWithItsDefaultsAndASecondOneWritesNothing) {
    loadAll();
    EXPECT_EQ(GoldDB::getGemRMS(), 100);
    EXPECT_EQ(GoldDB::luckyCoin.get(), 0);
    EXPECT_EQ(PopDB::getHighScore(), 0);
    EXPECT_EQ(LifeDB::getLife(), 6);
    EXPECT_EQ(LifeDB::lifeTime, 0.0f);
    EXPECT_TRUE(UserDB::isMusic());
    EXPECT_TRUE(UserDB::isSound());
    EXPECT_EQ(UserDB::getAccountID(), "");
    EXPECT_FALSE(UserDB::isFacebook() || UserDB::isTwitter() || UserDB::isGoogle());
    EXPECT_EQ(AdDB::getRefreshIndex(), 3);
    EXPECT_EQ(AdDB::bannerUnitID, settings::kBannerUnitId);
    EXPECT_EQ(AdDB::insertUnitID, settings::kInsertUnitId);
    for (const int max : {AdDB::bannerMapMax, AdDB::bannerGameMax, AdDB::bannerOptionMax,
                          AdDB::bannerPauseMax, AdDB::bannerWinMax, AdDB::bannerOverMax, AdDB::insertFirstMax,
                          AdDB::insertWinMax, AdDB::insertOverMax, AdDB::insertEndMax}) {
        EXPECT_EQ(max, 0);
    }

    // Each key was written once, with the defaults, before it was read.
    EXPECT_EQ(store.written, std::vector<std::string>(std::begin(kBootOrder), std::end(kBootOrder)));
    // One flush for each of the six keys, so a record is flushed by itself and not together with
    // the others at the end.
    EXPECT_EQ(store.flushes, 6);
    struct Stored {
        const char* key;
        Bytes bytes;
    };
    for (const Stored& s : {Stored{"ad_db", defaultAd()},
                            {"user_db", Writer().i(0).s("").s("").b(true).b(true).bytes()},
                            {"user_db2", Writer().b(false).b(false).b(false).bytes()},
                            {"g_db", Writer().i(100).i(0).bytes()},
                            {"pop_db", highScoreRecord(0, 0)},
                            {"l_db", Writer().i(6).i(0).bytes()}}) {
        EXPECT_EQ(storedBytes(s.key), s.bytes) << s.key;
    }

    // Drops the noted writes and the flush count but keeps the stored strings. With the statics
    // put back by launchState(), the second loadAll() is a relaunch over existing records.
    store.forget();
    launchState();
    loadAll();
    EXPECT_TRUE(store.written.empty());
    EXPECT_EQ(GoldDB::getGemRMS(), 100);
    EXPECT_EQ(LifeDB::getLife(), 6);
    EXPECT_TRUE(UserDB::isMusic());
}

// The record starts at 500 and the comparison is strict: 500 itself counts as no improvement and
// must write nothing, while 501 is the smallest score that does.
TEST_F(PlayerRecords, OnlyAHigherScoreRewritesTheHighScoreRecordWithNineZeroInts) {
    struct Case {
        int score;
        bool rewritten;
    };
    // A negative score and INT_MAX are the extremes: neither may upset the comparison, and INT_MAX
    // must be stored unchanged.
    for (const Case c : {Case{400, false}, {500, false}, {-7, false}, {501, true}, {INT_MAX, true}}) {
        SCOPED_TRACE(c.score);
        // The reserved ints as another version might have left them: not zero.
        storeBytes("pop_db", highScoreRecord(500, 1));
        PopDB::loadRMS();
        const std::string before = store.getString("pop_db", "");
        // The set-up goes through the same store, so its writes are forgotten here; what is
        // counted below belongs to setHighScore() alone.
        store.forget();

        PopDB::setHighScore(c.score);
        if (c.rewritten) {
            EXPECT_EQ(PopDB::getHighScore(), c.score);
            EXPECT_EQ(store.flushes, 1);
            const Bytes bytes = storedBytes("pop_db");
            // Ten ints of four bytes. The reserved ones went in as 1 to 9 and must come out as
            // zeros, since saving writes zeros there and does not carry over what was loaded.
            ASSERT_EQ(bytes.size(), 40u);
            EXPECT_EQ(bytes, highScoreRecord(c.score, 0));
        } else {
            EXPECT_EQ(PopDB::getHighScore(), 500);
            EXPECT_TRUE(store.written.empty());
            // The raw stored text is compared, not the score alone, so the reserved ints 1 to 9
            // must have survived as well when the score was not beaten.
            EXPECT_EQ(store.getString("pop_db", ""), before);
        }
    }
}

// The total is held within 0..MAX_GEM: MAX_GEM - 1 plus 5 stops at MAX_GEM, and 20 minus 30 stops
// at 0 instead of going to -10. A negative amount is how gems are spent.
TEST_F(PlayerRecords, GemsAddUpAndAreSavedAtOnce) {
    struct Case {
        int start;
        int add;
        int gems;
    };
    for (const Case c :
         {Case{100, 15, 115}, {100, -30, 70}, {GoldDB::MAX_GEM - 1, 5, GoldDB::MAX_GEM}, {20, -30, 0}}) {
        SCOPED_TRACE(c.start);
        // The 9 is the lucky coin count. It shares the record with the gems, so saving the gems
        // rewrites it too and must write back the same 9.
        storeBytes("g_db", Writer().i(c.start).i(9).bytes());
        GoldDB::loadRMS();
        store.forget();
        GoldDB::addGemRMS(c.add);
        EXPECT_EQ(GoldDB::getGemRMS(), c.gems);
        EXPECT_EQ(store.flushes, 1);
        EXPECT_EQ(storedBytes("g_db"), Writer().i(c.gems).i(9).bytes());
    }
}

// Both user records are saved by either change, user_db first, with a flush for each. The fields
// that were not changed must be written back as they were loaded.
TEST_F(PlayerRecords, TheSoundSwitchAndTheAccountRewriteBothUserRecords) {
    struct Case {
        const char* name;
        std::function<void()> change;
        Bytes user;
    };
    // The set-up stores sound as on, so the "sound on" case changes no value and still expects
    // both records to be written: saving does not depend on a difference.
    const Case cases[] = {
        {"sound off", [] { UserDB::saveSound(false); },
         Writer().i(42).s(kAccount).s("Ann").b(true).b(false).bytes()},
        {"sound on", [] { UserDB::saveSound(true); },
         Writer().i(42).s(kAccount).s("Ann").b(true).b(true).bytes()},
        {"account", [] { UserDB::saveAccountID(kOtherAccount); },
         Writer().i(42).s(kOtherAccount).s("Ann").b(true).b(true).bytes()},
    };
    // The middle switch differs from its neighbours, so a save that shifted the three flags by one
    // place would be noticed.
    const Bytes shares = Writer().b(true).b(false).b(true).bytes();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        storeBytes("user_db", Writer().i(42).s(kAccount).s("Ann").b(true).b(true).bytes());
        storeBytes("user_db2", shares);
        UserDB::loadRMS();
        store.forget();
        c.change();
        EXPECT_EQ(store.written, (std::vector<std::string>{"user_db", "user_db2"}));
        EXPECT_EQ(store.flushes, 2);
        EXPECT_EQ(storedBytes("user_db"), c.user);
        EXPECT_EQ(storedBytes("user_db2"), shares);
    }
}

// The server makes ids of one shape; an older game stored whatever a reply held, which the server answers
// with 400 at every start. Such an id is dropped at load, and the other fields are read as stored.
TEST_F(PlayerRecords, AStoredAccountIdOfAnotherShapeThanTheServersIsDroppedAtLoad) {
    struct Case {
        const char* what;
        std::string id;
        bool kept;
    };
    // The accepted shape is exactly 32 characters from 0-9 and a-f. The id with NUL, CR and LF is
    // given its length explicitly, because a plain literal would end at the NUL; it has the right
    // length of 32, so its characters alone must get it rejected. 32767 is the largest length a
    // signed 16-bit prefix can hold.
    const Case cases[] = {
        {"the server's shape", kAccount, true},
        {"one digit short", kAccount.substr(1), false},
        {"one digit more", kAccount + "0", false},
        {"capitals", "6F1C0E2A9B4D43E8A7C5D1F09E3B2A7C", false},
        {"NUL, CR and LF", std::string("6f1c0e2a9b4d43e8a7c5d1f09e3b\0\r\n7", 32), false},
        {"not hex", "6f1c0e2a9b4d43e8a7c5d1f09e3b2a7g", false},
        {"the largest string", std::string(32767, 'a'), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Resets the account id loaded by the case before, so an empty id below is the outcome of
        // this load.
        launchState();
        storeBytes("user_db", Writer().i(42).s(c.id).s("Ann").b(true).b(false).bytes());
        UserDB::loadRMS();
        EXPECT_EQ(UserDB::getAccountID(), c.kept ? c.id : "");
        EXPECT_EQ(UserDB::userID, 42);
        EXPECT_EQ(UserDB::userName, "Ann");
        // Sound is stored as off while its default is on. Reading it as off shows that the fields
        // behind a dropped id are still taken from the record.
        EXPECT_FALSE(UserDB::isSound());
    }
}

namespace {

// One field of a record's layout: its stored value, the default it falls back to, both as text.
enum class Kind { Int, Bool, Utf, Reserved };
// Keeping both values as text lets one table serve all field types: encode() turns the text into
// bytes, and the same text is compared with what inMemory() reports.
struct Field {
    Kind kind;
    std::string stored;
    std::string fallback;
};

// What the cut-short test needs to know of one record, so that the test itself has no code for a
// particular record. The fields stand in the order of their bytes, and inMemory must report them
// in that same order.
struct Layout {
    const char* key;
    std::vector<Field> fields;
    std::function<void()> load;
    std::function<void()> save;
    // The record's fields in memory as text, reserved ones left out.
    std::function<std::vector<std::string>()> inMemory;
    // Values that are neither stored nor default (two sets, so that each bool is once on each side).
    std::function<void(bool)> scramble;
};

std::string text(const int v) {
    return std::to_string(v);
}
// Gives "1" or "0", the form that encode() expects for a Bool field.
std::string text(const bool v) {
    return v ? "1" : "0";
}

// Writes values by the kinds in fields; the two lists run in parallel, so values needs at least as
// many entries as fields. Passing the values separately lets the test encode the stored set as
// well as the expected mix of stored values and defaults. Int and Reserved entries must be numeric
// text, or std::stoi throws.
Bytes encode(const std::vector<Field>& fields, const std::vector<std::string>& values) {
    Writer w;
    for (size_t i = 0; i < fields.size(); ++i) {
        switch (fields[i].kind) {
            case Kind::Int:
            case Kind::Reserved:
                w.i(std::stoi(values[i]));
                break;
            case Kind::Bool:
                w.b(values[i] == "1");
                break;
            case Kind::Utf:
                w.s(values[i]);
                break;
        }
    }
    return w.bytes();
}

// The bytes the stored value takes up: 1 for a bool, 4 for an int, and for a string its two length
// bytes plus the text. "Ann" takes 5 and the account id 34, so user_db is 4 + 34 + 5 + 1 + 1 = 45
// bytes.
size_t sizeOf(const Field& f) {
    return f.kind == Kind::Bool ? 1 : f.kind == Kind::Utf ? 2 + f.stored.size() : 4;
}

// A new field must be added here at its place in the record, with a stored value that differs from
// its default; otherwise a field wrongly replaced by its default would pass. Stored numbers must
// also lie in the range that loading accepts, such as 3 lives or 250 seconds, or they would be
// clamped and no longer match.
std::vector<Layout> layouts() {
    const auto i = [](const int stored, const int fallback) {
        return Field{Kind::Int, text(stored), text(fallback)};
    };
    const auto b = [](const bool stored, const bool fallback) {
        return Field{Kind::Bool, text(stored), text(fallback)};
    };
    const auto s = [](const std::string& stored, const std::string& fallback) {
        return Field{Kind::Utf, stored, fallback};
    };
    std::vector<Field> pop = {i(5000, 0)};
    for (int r = 1; r <= 9; ++r) {
        pop.push_back(Field{Kind::Reserved, text(r), "0"});
    }
    // user_db and user_db2 are two layouts with the same load and save functions, because UserDB
    // handles both records in one call. Each layout checks its own half.
    return {
        {"user_db",
         {i(42, 0), s(kAccount, ""), s("Ann", ""), b(false, true), b(false, true)},
         UserDB::loadRMS,
         UserDB::saveRMS,
         [] {
             return std::vector<std::string>{text(UserDB::userID), UserDB::accountID, UserDB::userName,
                                             text(UserDB::music), text(UserDB::sound)};
         },
         [](const bool flip) {
             UserDB::userID = flip ? 11 : 22;
             UserDB::accountID = UserDB::userName = flip ? "x" : "y";
             UserDB::music = UserDB::sound = flip;
         }},
        {"user_db2",
         {b(true, false), b(true, false), b(true, false)},
         UserDB::loadRMS,
         UserDB::saveRMS,
         [] {
             return std::vector<std::string>{text(UserDB::shareFacebook), text(UserDB::shareTwetter),
                                             text(UserDB::shareGoogle)};
         },
         [](const bool flip) { UserDB::shareFacebook = UserDB::shareTwetter = UserDB::shareGoogle = flip; }},
        {"pop_db", pop, PopDB::loadRMS, PopDB::saveRMS,
         [] { return std::vector<std::string>{text(PopDB::getHighScore())}; },
         [](const bool flip) { PopDB::highScore = flip ? 11 : 22; }},
        {"g_db",
         {i(345, 100), i(12, 0)},
         GoldDB::loadRMS,
         GoldDB::saveRMS,
         [] {
             return std::vector<std::string>{text(GoldDB::getGemRMS()), text(GoldDB::luckyCoin.get())};
         },
         [](const bool flip) { GoldDB::gem = GoldDB::luckyCoin = flip ? 11 : 22; }},
        {"l_db",
         {i(3, 6), i(250, 0)},
         LifeDB::loadRMS,
         LifeDB::saveRMS,
         [] {
             // The timer is a floating-point value while the record holds whole seconds. The cast
             // also settles the overload, since a floating-point argument would fit text(int) and
             // text(bool) equally well.
             return std::vector<std::string>{text(LifeDB::getLife()),
                                             text(static_cast<int>(LifeDB::lifeTime))};
         },
         [](const bool flip) {
             // Sets the fields directly, past the limit of six lives, so a value that loading
             // failed to replace stands out.
             LifeDB::life = flip ? 11 : 22;
             LifeDB::lifeTime = flip ? 11.5f : 22.5f;
         }},
        {"ad_db",
         {s("banner-from-server", settings::kBannerUnitId), i(1, 0), i(2, 0), i(3, 0), i(4, 0), i(5, 0),
          i(6, 0), s("insert-from-server", settings::kInsertUnitId), i(7, 0), i(8, 0), i(9, 0), i(10, 0),
          i(11, 3)},
         AdDB::loadRMS,
         AdDB::saveRMS,
         [] {
             return std::vector<std::string>{
                 AdDB::bannerUnitID,          text(AdDB::bannerMapMax),   text(AdDB::bannerGameMax),
                 text(AdDB::bannerOptionMax), text(AdDB::bannerPauseMax), text(AdDB::bannerWinMax),
                 text(AdDB::bannerOverMax),   AdDB::insertUnitID,         text(AdDB::insertFirstMax),
                 text(AdDB::insertWinMax),    text(AdDB::insertOverMax),  text(AdDB::insertEndMax),
                 text(AdDB::refrechIndex)};
         },
         [](const bool flip) {
             AdDB::bannerUnitID = AdDB::insertUnitID = flip ? "x" : "y";
             AdDB::bannerMapMax = AdDB::bannerGameMax = AdDB::bannerOptionMax = AdDB::bannerPauseMax =
                 flip ? 11 : 22;
             AdDB::bannerWinMax = AdDB::bannerOverMax = AdDB::insertFirstMax = AdDB::insertWinMax =
                 flip ? 11 : 22;
             AdDB::insertOverMax = AdDB::insertEndMax = AdDB::refrechIndex = flip ? 11 : 22;
         }},
    };
}

std::vector<std::string> storedValues(const std::vector<Field>& fields) {
    std::vector<std::string> values;
    for (const Field& f : fields) {
        values.push_back(f.stored);
    }
    return values;
}

// Reserved fields are not held in memory.
std::vector<std::string> heldOnly(const std::vector<Field>& fields, const std::vector<std::string>& values) {
    // Brings a full list of values down to what inMemory() reports, keeping the order. For pop_db
    // ten values become one, the score.
    std::vector<std::string> held;
    for (size_t i = 0; i < fields.size(); ++i) {
        if (fields[i].kind != Kind::Reserved) {
            held.push_back(values[i]);
        }
    }
    return held;
}

}  // namespace

// Tries every length of every record, from empty to whole. For g_db, 8 bytes long, a cut to 3
// gives 100 gems and 0 coins, a cut to 4 up to 7 gives the stored 345 gems and 0 coins, and 8
// gives both stored values. Saving afterwards must produce the full length again.
TEST_F(PlayerRecords, ARecordCutShortLoadsItsMissingFieldsAsDefaultsAndIsSavedWholeAgain) {
    const std::vector<Layout> all = layouts();
    for (const Layout& record : all) {
        const Bytes whole = encode(record.fields, storedValues(record.fields));
        for (size_t cut = 0; cut <= whole.size(); ++cut) {
            for (const bool flip : {false, true}) {
                SCOPED_TRACE(std::string(record.key) + " cut to " + std::to_string(cut) + " bytes" +
                             (flip ? ", flipped" : ""));
                // All records are stored whole before one is cut, so that no cut from an earlier
                // round remains. It matters for the two user records, which are loaded together:
                // the other one must be intact.
                for (const Layout& other : all) {
                    storeBytes(other.key, encode(other.fields, storedValues(other.fields)));
                }
                storeBytes(record.key, Bytes(whole.begin(), whole.begin() + static_cast<long>(cut)));
                // An empty record is a first launch, where memory holds the launch state.
                if (cut == 0) {
                    launchState();
                } else {
                    // Fills memory with leftovers before the load. A missing field must be set to
                    // its default, and one that loading merely skipped would still hold the
                    // scrambled value.
                    record.scramble(flip);
                }

                record.load();

                // A field counts only when the bytes hold it whole; a cut string is missing, not "".
                std::vector<std::string> expected;
                // The offset just behind the current field. It only grows, so once one field ends
                // beyond the cut, all later ones do too. With user_db cut to 20 bytes, userID ends
                // at 4 and counts; the account id ends at 38, so it and the rest fall back.
                size_t end = 0;
                for (const Field& f : record.fields) {
                    end += sizeOf(f);
                    // Reserved fields are expected as 0 even when their bytes were whole, since
                    // they are not kept in memory and saving writes zeros for them.
                    expected.push_back(f.kind == Kind::Reserved ? "0" : end <= cut ? f.stored : f.fallback);
                }
                EXPECT_EQ(record.inMemory(), heldOnly(record.fields, expected));

                record.save();
                // The saved bytes have the full layout whatever the cut was, with defaults in the
                // places that were lost.
                EXPECT_EQ(storedBytes(record.key), encode(record.fields, expected));
            }
        }
    }
}

// Here the bytes go on after the bad length, unlike in a cut record. Once a string cannot be read,
// the position of the next field is unknown, so nothing behind it may be used.
TEST_F(PlayerRecords, AStringLengthBeyondTheRecordIsMissingWithEverythingAfterIt) {
    // userID whole, then an account id claiming 0x7fff bytes, or a negative length.
    for (const Bytes& lengthBytes : {Bytes{0x7f, 0xff}, Bytes{0xff, 0xff}, Bytes{0x00, 0x20}}) {
        Bytes record = Writer().i(42).bytes();
        record.insert(record.end(), lengthBytes.begin(), lengthBytes.end());
        // These 7 bytes are all that follows the length, so even the smallest claim, 0x0020 or 32
        // bytes, runs past the end. Both switches are stored as off, against a default of on.
        const Bytes rest = Writer().s("Ann").b(false).b(false).bytes();
        record.insert(record.end(), rest.begin(), rest.end());
        storeBytes("user_db", record);
        UserDB::loadRMS();
        EXPECT_EQ(UserDB::userID, 42);
        EXPECT_EQ(UserDB::accountID, "");
        EXPECT_EQ(UserDB::userName, "");
        // On is the default; off would mean that bytes behind the unreadable string had been taken
        // as fields.
        EXPECT_TRUE(UserDB::isMusic());
        EXPECT_TRUE(UserDB::isSound());
    }
}

// Values a damaged record may hold inside a file that is itself whole: each reads as its default or
// clamped into range, and the record says so in one log line, whatever the number of fields wrong.
TEST_F(PlayerRecords, ContentsOutOfRangeReadAsDefaultsOrClampedWithOneLogLine) {
    struct Case {
        const char* what;
        const char* key;
        std::string text;  // stored as it is; empty: `bytes` stored as the game stores them
        Bytes bytes;
        std::function<int()> value;
        int expected;
        const char* logged;
    };
    const auto gems = [] { return GoldDB::getGemRMS(); };
    const auto lives = [] { return LifeDB::getLife(); };
    // A number outside its range goes to the nearest end, not to the default: -5 gems become 0,
    // not 100, and 7 lives become 6. The timer stops at 599, one second before a life would be
    // due. Contents that cannot be decoded, or that end inside the first field, give the default
    // of 100 gems. With two bad fields the single line must still name the second.
    const std::vector<Case> cases = {
        {"gems -5", "g_db", "", Writer().i(-5).i(0).bytes(), gems, 0, "outside 0..99999999, read as 0"},
        {"gems INT_MAX", "g_db", "", Writer().i(INT_MAX).i(0).bytes(), gems, GoldDB::MAX_GEM,
         "read as 99999999"},
        {"gems and coins both wrong", "g_db", "", Writer().i(-1).i(-2).bytes(), gems, 0, "field 2 holds -2"},
        {"lives -100", "l_db", "", Writer().i(-100).i(0).bytes(), lives, 0, "field 1 holds -100"},
        {"lives 7", "l_db", "", Writer().i(7).i(0).bytes(), lives, LifeDB::MAX_LIFE, "read as 6"},
        {"timer past a life", "l_db", "", Writer().i(3).i(100000).bytes(),
         [] { return static_cast<int>(LifeDB::lifeTime); }, 599, "field 2 holds 100000"},
        {"gems not base64", "g_db", "AAAA$$$$", {}, gems, 100, "not base64, read as the defaults"},
        {"gems cut to 3 bytes", "g_db", "", Bytes{0, 0, 1}, gems, 100, "cut short at 3 bytes, field 1 on"},
        {"high score -1", "pop_db", "", highScoreRecord(-1, 0), [] { return PopDB::getHighScore(); }, 0,
         "field 1 holds -1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::string> lines;
        engine::Log::setSink(
            [&lines](const std::string&, const std::string& line) { lines.push_back(line); });
        if (c.text.empty()) {
            storeBytes(c.key, c.bytes);
        } else {
            // Goes into the store directly, because storeBytes() would encode the text and make it
            // valid.
            store.setString(c.key, c.text);
        }
        // All three records are loaded in each case, so the single line expected below also shows
        // that the two undamaged ones log nothing.
        GoldDB::loadRMS();
        LifeDB::loadRMS();
        PopDB::loadRMS();
        // The sink refers to the local list of lines, so it is removed before the checks: a
        // failing ASSERT leaves the test at once and would otherwise leave the sink pointing at a
        // destroyed list.
        engine::Log::setSink(nullptr);
        EXPECT_EQ(c.value(), c.expected);
        // Must be an ASSERT, since the checks after it read lines[0].
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_NE(lines[0].find(std::string("record ") + c.key + " is damaged"), std::string::npos)
            << lines[0];
        EXPECT_NE(lines[0].find(c.logged), std::string::npos) << lines[0];
        // Clears the damaged contents, so they cannot add a second log line when the next case
        // loads all three records.
        store.setString(c.key, "");
    }
}
