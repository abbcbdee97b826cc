// The five commands over records in memory: what each sends and when, and what each reply may change.
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "data/PIMap.h"
#include "data/SystemTime.h"
#include "net/CommandKit.h"
#include "net/Platform.h"
#include "support/SteppingClock.h"

using commandkit::Sent;
using recordkit::Writer;

namespace {

// Drives the commands from both ends, with records held in a store in memory. A test either calls
// a send method and reads the queued packages back with takeSent(), or hands reply() raw bytes,
// which go through the dispatcher's recv() by the command's URL, and then checks the records and
// the keys the store saw written. The fixture begins each test with records loaded from an empty
// store and with the write log forgotten, so the log holds only what the test caused. Records and
// commands are shared statics: a later launch is played by resetting a record and loading it again
// from the same store.
class CommandsTest : public commandkit::Commands {};

TEST_F(CommandsTest, AccountIsCreatedOnceAndThenLoggedInWithTheStoredId) {
    // With no account id in the record, the log-in request turns into a CREATE that carries the
    // platform name instead of an id.
    CmdUser::getInstance()->sendLogin();
    std::vector<Sent> sent = commandkit::takeSent();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].path, "/user");
    EXPECT_EQ(sent[0].cmd, CmdUser::CREATE);
    EXPECT_EQ(sent[0].payload, commandkit::strings({"google_play"}));

    reply(CmdUser::getInstance(), CmdUser::CREATED, commandkit::strings({recordkit::kAccount}));
    EXPECT_EQ(UserDB::getAccountID(), recordkit::kAccount);
    // One accepted id writes two keys, in this order. A change to how the user record is saved
    // shows up here.
    EXPECT_EQ(store.written, (std::vector<std::string>{"user_db", "user_db2"}));

    // The next start reads it back from the store.
    UserDB::accountID.clear();
    // The id in memory was cleared first, so the LOGIN payload below can only come from what the
    // reply saved.
    UserDB::loadRMS();
    CmdUser::getInstance()->sendLogin();
    sent = commandkit::takeSent();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].cmd, CmdUser::LOGIN);
    EXPECT_EQ(sent[0].payload, commandkit::strings({recordkit::kAccount}));
}

TEST_F(CommandsTest, AdSettingsAreAskedForOnTheFirstStartAndThenEveryFourth) {
    std::vector<int> asked;
    // Each pass is one launch. AdDB is emptied and loaded again while the store stays, so the
    // record's count of starts has to survive through the store. Asking at 1, then 1 + 4 = 5, then
    // 5 + 4 = 9 gives the expected list.
    for (int start = 1; start <= 9; ++start) {
        AdDB::reset();
        AdDB::loadRMS();
        CmdAd::getInstance()->sendRefreshAd();
        for (const Sent& sent : commandkit::takeSent()) {
            EXPECT_EQ(sent.path, "/ad");
            EXPECT_EQ(sent.cmd, CmdAd::REFRESH);
            EXPECT_EQ(sent.payload, commandkit::strings({Platform::getPlatform(), Platform::getGameName()}));
            asked.push_back(start);
        }
    }
    EXPECT_EQ(asked, (std::vector<int>{1, 5, 9}));
}

TEST_F(CommandsTest, AHeartbeatGoesOutEveryThreeHundredSecondsOfFrameTime) {
    UserDB::accountID = "acc";
    // The frame time is set by hand, so the beat depends only on the sum of deltas: 300 s * 60
    // frames = 18000 calls. The fixture's SetUp sets the command's running total to zero, which is
    // why the first beat can be expected at exactly frame 18000.
    SystemTime::deltaTime = 1.0f / 60.0f;
    std::vector<int> at;
    // The ten spare frames let a second beat that comes slightly late still be recorded, so a
    // failure shows its frame instead of only a missing entry.
    for (int frame = 1; frame <= 2 * 18000 + 10; ++frame) {
        CmdUser::getInstance()->sendTheartbeat();
        for (const Sent& sent : commandkit::takeSent()) {
            EXPECT_EQ(sent.cmd, CmdUser::HEARTBEAT);
            EXPECT_EQ(sent.payload, commandkit::strings({"acc"}));
            at.push_back(frame);
        }
    }
    // 18000 frames of 1/60 s.
    ASSERT_EQ(at.size(), 2u);
    EXPECT_EQ(at[0], 18000);
    EXPECT_EQ(at[1] - at[0], 18000);
    // The fixture's TearDown does not touch SystemTime, so the hand-set delta would otherwise leak
    // into later tests.
    SystemTime::reset();
}

// The heartbeat against the clock, with the frame time the frame loop measures (its sample comes before
// the heartbeat): with frames of 16.667 ms, one every 300 s of the clock, within one frame. The frame
// measured as 17 ms sent them every 294 s.
TEST_F(CommandsTest, HeartbeatsAreThreeHundredSecondsOfTheClockApart) {
    // Frames last 16667 microseconds, so 18000 of them take 300.006 s. Rounded to 17 ms, the sum
    // would reach 300 s after about 17647 frames, which is only 294.1 s of this clock.
    testworld::SteppingClock clock(testworld::kStartSeconds, 16667);
    engine::Clock::install(&clock);
    SystemTime::reset();
    std::vector<int64_t> at;
    // The frame limit ends the loop even if no heartbeat is ever sent; the size check below then
    // reports it.
    while (at.size() < 2 && clock.frames() < 3 * 18000) {
        clock.advanceFrame();
        SystemTime::updataDeltaTime();
        CmdUser::getInstance()->sendTheartbeat();
        if (!commandkit::takeSent().empty()) {
            at.push_back(clock.frames());
        }
    }
    // The clock is a local object, so it must be uninstalled before the test returns. This comes
    // ahead of the ASSERT because a failing ASSERT leaves the function at once.
    engine::Clock::install(nullptr);
    SystemTime::reset();
    ASSERT_EQ(at.size(), 2u);
    EXPECT_NEAR(clock.seconds(at[1] - at[0]), 300.0, clock.seconds(1));
}

TEST_F(CommandsTest, ALogInReplyPaysOneLifePerTenMinutesAwayUpToSix) {
    struct Case {
        int lives, seconds, after;
    };
    // Whole periods of 600 s count: 1800 s pays 3, so 2 lives become 5, while 5 + 3 = 8 stops at
    // 6. 599 s pays nothing, and a negative time away must not take lives.
    for (const Case c : {Case{2, 1800, 5}, {5, 1800, 6}, {1, 599, 1}, {1, -86400, 1}}) {
        SCOPED_TRACE(c.seconds);
        LifeDB::life = c.lives;
        reply(CmdUser::getInstance(), CmdUser::LOGGED_IN, Writer().i(c.seconds).i(0).bytes());
        EXPECT_EQ(LifeDB::getLife(), c.after);
    }
}

TEST_F(CommandsTest, AnAdReplyReplacesTheUnitsAndIntervalsAndIsSaved) {
    // The reply is a string, six single bytes, a second string and four single bytes. The
    // intervals are appended by hand because they are one byte each, not ints.
    Writer payload;
    payload.s("banner-7");
    recordkit::Bytes bytes = payload.bytes();
    // 200 here and 255 below prove that intervals are read as unsigned bytes; as signed ones they
    // would come out as -56 and -1.
    for (const unsigned char b : {0, 2, 3, 4, 5, 200}) {
        bytes.push_back(b);
    }
    const recordkit::Bytes insert = Writer().s("full-9").bytes();
    bytes.insert(bytes.end(), insert.begin(), insert.end());
    for (const unsigned char b : {1, 255, 7, 8}) {
        bytes.push_back(b);
    }
    reply(CmdAd::getInstance(), CmdAd::SETTINGS, bytes);
    EXPECT_EQ(store.written, (std::vector<std::string>{"ad_db"}));

    // Reloading makes the checks below read what was saved, not what the reply left in memory.
    AdDB::reset();
    AdDB::loadRMS();
    EXPECT_EQ(AdDB::bannerUnitID, "banner-7");
    EXPECT_EQ((std::vector<int>{AdDB::bannerMapMax, AdDB::bannerGameMax, AdDB::bannerOptionMax,
                                AdDB::bannerPauseMax, AdDB::bannerWinMax, AdDB::bannerOverMax}),
              (std::vector<int>{0, 2, 3, 4, 5, 200}));
    EXPECT_EQ(AdDB::insertUnitID, "full-9");
    EXPECT_EQ(
        (std::vector<int>{AdDB::insertFirstMax, AdDB::insertWinMax, AdDB::insertOverMax, AdDB::insertEndMax}),
        (std::vector<int>{1, 255, 7, 8}));
}

TEST_F(CommandsTest, NotesAreAskedForAboveTheHighestIdAndJoinTheStore) {
    CmdNote::getInstance()->sendNote();
    const std::vector<Sent> sent = commandkit::takeSent();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].path, "/note");
    // The first start's store holds the ten built-in notes, so the highest id sent is 10.
    EXPECT_EQ(sent[0].payload, Writer().i(10).bytes());

    // The payload is the count, then an id and a text for each note.
    reply(CmdNote::getInstance(), CmdNote::NOTES, Writer().i(2).i(11).s("eleven").i(12).s("twelve").bytes());
    EXPECT_EQ(NoteDB::getMaxID(), 12);
    ASSERT_NE(NoteDB::getRmsData(11), nullptr);
    EXPECT_EQ(NoteDB::getRmsData(11)->getString("text"), "eleven");
    NoteDB::reset();
    NoteDB::loadRMS();
    EXPECT_EQ(NoteDB::getMaxID(), 12);
}

// Replies that are short, lie about their counts or carry other numbers: nothing is stored that the
// bytes do not hold, and what they do not hold costs nothing.
TEST_F(CommandsTest, HostileRepliesChangeNoRecord) {
    struct Case {
        const char* name;
        CmdBase* command;
        int cmd;
        recordkit::Bytes payload;
    };
    // A string whose two-byte length says 9 while only two bytes follow.
    const recordkit::Bytes pastTheEnd = {0x00, 0x09, 'a', 'b'};
    // The id with a NUL is built with an explicit length of 32, because a plain literal would end
    // at the NUL and test a shorter id instead. Twenty line breaks and an x make the text of 21
    // lines.
    const std::vector<Case> cases = {
        {"note count of two billion, no notes", CmdNote::getInstance(), 101, Writer().i(2000000000).bytes()},
        {"negative note count", CmdNote::getInstance(), 101, Writer().i(-5).i(11).s("x").bytes()},
        {"no note count", CmdNote::getInstance(), 101, {}},
        {"note count 0", CmdNote::getInstance(), 101, Writer().i(0).i(11).s("x").bytes()},
        {"note text past the end", CmdNote::getInstance(), 101,
         [&] {
             recordkit::Bytes b = Writer().i(1).i(11).bytes();
             b.insert(b.end(), pastTheEnd.begin(), pastTheEnd.end());
             return b;
         }()},
        {"note text of negative length", CmdNote::getInstance(), 101, Writer().i(1).i(11).i(-1).bytes()},
        {"note under another number", CmdNote::getInstance(), 102, Writer().i(1).i(11).s("x").bytes()},
        {"account id past the end", CmdUser::getInstance(), 101, pastTheEnd},
        {"empty account id", CmdUser::getInstance(), 101, Writer().s("").bytes()},
        {"log-in reply cut short", CmdUser::getInstance(), 102, {0, 0, 0x07}},
        {"account under another number", CmdUser::getInstance(), 103, Writer().s("acc").bytes()},
        {"an account id of another length", CmdUser::getInstance(), 101,
         Writer().s("6f1c0e2a9b4d43e8").bytes()},
        {"an account id in capitals", CmdUser::getInstance(), 101,
         Writer().s("6F1C0E2A9B4D43E8A7C5D1F09E3B2A7C").bytes()},
        {"an account id with NUL, CR and LF", CmdUser::getInstance(), 101,
         Writer().s(std::string("6f1c0e2a9b4d43e8a7c5d1f09e3b\0\r\n7", 32)).bytes()},
        {"an account id of 32767 bytes", CmdUser::getInstance(), 101,
         Writer().s(std::string(32767, 'a')).bytes()},
        {"a note id past the server's", CmdNote::getInstance(), 101,
         Writer().i(1).i(2147483647).s("x").bytes()},
        {"a note id the game ships", CmdNote::getInstance(), 101, Writer().i(1).i(5).s("x").bytes()},
        {"a note text of 32767 bytes", CmdNote::getInstance(), 101,
         Writer().i(1).i(11).s(std::string(32767, 'x')).bytes()},
        {"a note text of 21 lines", CmdNote::getInstance(), 101,
         Writer().i(1).i(11).s(std::string(20, '\n') + "x").bytes()},
        {"ad reply cut in its intervals", CmdAd::getInstance(), 101,
         Writer().s("banner").i(0x01010101).bytes()},
        {"ad unit id past the end", CmdAd::getInstance(), 101, pastTheEnd},
        {"ad reply under another number", CmdAd::getInstance(), 1, Writer().s("b").bytes()},
        {"a reply to the rate command", CmdRate::getInstance(), 101, Writer().s("acc").bytes()},
        {"a reply to the share command", CmdShare::getInstance(), 101, Writer().i(1).i(11).s("x").bytes()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets fresh records, so a change made by one cannot hide in or spill into the
        // next.
        freshRecords();
        // Set after the reload, which loads the lives too. Three is below the limit of six, so a
        // life paid by mistake would be visible.
        LifeDB::life = 3;
        reply(c.command, c.cmd, c.payload);
        // Stricter than comparing values: even saving an unchanged record fails here.
        EXPECT_TRUE(store.written.empty());
        EXPECT_EQ(NoteDB::getMaxID(), 10);
        EXPECT_EQ(UserDB::getAccountID(), "");
        EXPECT_EQ(LifeDB::getLife(), 3);
    }
    // A URL that no command has is dropped.
    InputStream in;
    const recordkit::Bytes note = Writer().i(1).i(11).s("x").bytes();
    in.open(reinterpret_cast<const char*>(note.data()), static_cast<int>(note.size()));
    // The path is the note command's own plus one letter, so matching URLs by prefix would wrongly
    // accept it.
    manager->recv("http://127.0.0.1:2007/notes", 101, in);
    EXPECT_EQ(NoteDB::getMaxID(), 10);
}

// Only the ids the server hands out (11 to 99998) are taken, each once, and the next request asks after the
// highest taken: an id beyond the server's would be asked after for good, and no note would come again.
TEST_F(CommandsTest, OnlyTheServersNoteIdsAreTakenEachOnceAndTheRequestAsksAfterTheHighest) {
    // The outer list of replies is in order of arrival, the inner one holds the ids of a reply.
    // Added is what the store gains, in stored order, and asked is the id in the next request.
    struct Case {
        const char* name;
        std::vector<std::vector<int>> replies;
        std::vector<int> added;
        int asked;
    };
    const Case cases[] = {
        {"the largest int", {{2147483647}}, {}, 10},
        {"none, negative and the game's own", {{0, -7, 1, 10}}, {}, 10},
        {"past the server's last", {{99999, 123456}}, {}, 10},
        {"the server's first and last", {{11, 99998}}, {11, 99998}, 99998},
        {"an id twice in one reply", {{12, 12}}, {12}, 12},
        {"an id already stored", {{11, 12}, {12, 13}}, {11, 12, 13}, 13},
        {"the server's beside others", {{2147483647, 11, 99999, 12}}, {11, 12}, 12},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        freshRecords();
        // Each note's text says where it came; the first of an id is the one kept.
        std::map<int, std::string> first;
        for (size_t r = 0; r < c.replies.size(); ++r) {
            Writer payload;
            payload.i(static_cast<int>(c.replies[r].size()));
            for (size_t k = 0; k < c.replies[r].size(); ++k) {
                const int id = c.replies[r][k];
                const std::string text = "reply " + std::to_string(r) + ", note " + std::to_string(k);
                payload.i(id).s(text);
                // emplace leaves an existing entry alone. For {11, 12} then {12, 13}, id 12 keeps
                // "reply 0, note 1", so a later duplicate that overwrote the text would be caught.
                first.emplace(id, text);
            }
            reply(CmdNote::getInstance(), CmdNote::NOTES, payload.bytes());
        }
        std::vector<int> ids;
        std::vector<std::string> texts;
        for (const PIMap* const note : NoteDB::rmsList) {
            // Built-in notes are left out of the comparison, so a refused id of 10 or lower would
            // slip past it; the check of the total size below catches that.
            if (note->getInt("id") > NoteDB::LAST_BUILT_IN_ID) {
                ids.push_back(note->getInt("id"));
                texts.push_back(note->getString("text"));
            }
        }
        std::vector<std::string> expected;
        for (const int id : c.added) {
            expected.push_back(first[id]);
        }
        EXPECT_EQ(ids, c.added);
        EXPECT_EQ(texts, expected);
        EXPECT_EQ(NoteDB::rmsList.size(), 10 + c.added.size());
        CmdNote::getInstance()->sendNote();
        const std::vector<Sent> sent = commandkit::takeSent();
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_EQ(sent[0].payload, Writer().i(c.asked).bytes());
    }

    // A store that an older game filled with such an id asks after the highest of the server's.
    freshRecords();
    // Put into the list directly, since a reply with this id would be refused.
    auto* const stale = new PIMap;
    stale->put("id", 2147483647);
    stale->put("text", "from an older game");
    NoteDB::rmsList.push_back(stale);
    NoteDB::saveRMS();
    CmdNote::getInstance()->sendNote();
    const std::vector<Sent> sent = commandkit::takeSent();
    ASSERT_EQ(sent.size(), 1u);
    // The stale note is still in the list, yet the request carries 10: ids beyond the server's
    // range must be passed over when the highest is sought.
    EXPECT_EQ(sent[0].payload, Writer().i(10).bytes());
}

// Each save writes the whole record and flushes the store: a reply's notes cost one.
TEST_F(CommandsTest, AReplysNotesAreSavedWithOneFlushAndTheStoreKeepsTheNewestNineteen) {
    Writer many;
    many.i(20);
    for (int id = 11; id <= 30; ++id) {
        many.i(id).s("note " + std::to_string(id));
    }
    reply(CmdNote::getInstance(), CmdNote::NOTES, many.bytes());
    EXPECT_EQ(store.written, (std::vector<std::string>{"note_db"}));
    EXPECT_EQ(store.flushes, 1);
    NoteDB::reset();
    NoteDB::loadRMS();
    std::vector<int> ids;
    for (const PIMap* const note : NoteDB::rmsList) {
        ids.push_back(note->getInt("id"));
    }
    std::vector<int> newest;
    // Ten built-in notes and twenty new ones make 30. The newest nineteen are 12 to 30, so the
    // built-in ten and note 11 are gone after the reload.
    for (int id = 12; id <= 30; ++id) {
        newest.push_back(id);
    }
    EXPECT_EQ(ids, newest);
}

TEST_F(CommandsTest, ANoteCountBeyondItsBytesTakesOnlyTheNotesPresentAndAtMostTwenty) {
    Writer two;
    // The count promises two billion notes but the bytes end after two. Those two are kept, so a
    // false count alone does not void the reply.
    two.i(2000000000).i(11).s("a").i(12).s("b");
    reply(CmdNote::getInstance(), CmdNote::NOTES, two.bytes());
    EXPECT_EQ(NoteDB::getMaxID(), 12);

    // Starts over so that notes 11 and 12 from the first half are not already stored.
    freshRecords();
    Writer many;
    many.i(30);
    for (int id = 11; id < 41; ++id) {
        many.i(id).s("n" + std::to_string(id));
    }
    reply(CmdNote::getInstance(), CmdNote::NOTES, many.bytes());
    // Ids 11 to 40 were sent, and the first twenty end at 30.
    EXPECT_EQ(NoteDB::getMaxID(), 30);
}

}  // namespace
