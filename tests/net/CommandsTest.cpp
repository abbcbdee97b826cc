// The five commands over records in memory: what each sends and when, and what each reply may change.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "data/PIMap.h"
#include "data/SystemTime.h"
#include "net/CommandKit.h"
#include "net/Platform.h"

using commandkit::Sent;
using recordkit::Writer;

namespace {

class CommandsTest : public commandkit::Commands {};

TEST_F(CommandsTest, AccountIsCreatedOnceAndThenLoggedInWithTheStoredId) {
    CmdUser::getInstance()->sendLogin();
    std::vector<Sent> sent = commandkit::takeSent();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].path, "/user");
    EXPECT_EQ(sent[0].cmd, CmdUser::CREATE);
    EXPECT_EQ(sent[0].payload, commandkit::strings({"google_play"}));

    reply(CmdUser::getInstance(), CmdUser::CREATED, commandkit::strings({recordkit::kAccount}));
    EXPECT_EQ(UserDB::getAccountID(), recordkit::kAccount);
    EXPECT_EQ(store.written, (std::vector<std::string>{"user_db", "user_db2"}));

    // The next start reads it back from the store.
    UserDB::accountID.clear();
    UserDB::loadRMS();
    CmdUser::getInstance()->sendLogin();
    sent = commandkit::takeSent();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].cmd, CmdUser::LOGIN);
    EXPECT_EQ(sent[0].payload, commandkit::strings({recordkit::kAccount}));
}

TEST_F(CommandsTest, AdSettingsAreAskedForOnTheFirstStartAndThenEveryFourth) {
    std::vector<int> asked;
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
    SystemTime::deltaTime = 1.0f / 60.0f;
    std::vector<int> at;
    for (int frame = 1; frame <= 2 * 18000 + 10; ++frame) {
        CmdUser::getInstance()->sendTheartbeat();
        for (const Sent& sent : commandkit::takeSent()) {
            EXPECT_EQ(sent.cmd, CmdUser::HEARTBEAT);
            EXPECT_EQ(sent.payload, commandkit::strings({"acc"}));
            at.push_back(frame);
        }
    }
    // 18000 frames of 1/60 s, give or take the rounding of a float sum.
    ASSERT_EQ(at.size(), 2u);
    EXPECT_NEAR(at[0], 18000, 2);
    EXPECT_NEAR(at[1] - at[0], 18000, 2);
    SystemTime::reset();
}

TEST_F(CommandsTest, ALogInReplyPaysOneLifePerTenMinutesAwayUpToSix) {
    struct Case {
        int lives, seconds, after;
    };
    for (const Case c : {Case{2, 1800, 5}, {5, 1800, 6}, {1, 599, 1}, {1, -86400, 1}}) {
        SCOPED_TRACE(c.seconds);
        LifeDB::life = c.lives;
        reply(CmdUser::getInstance(), CmdUser::LOGGED_IN, Writer().i(c.seconds).i(0).bytes());
        EXPECT_EQ(LifeDB::getLife(), c.after);
    }
}

TEST_F(CommandsTest, AnAdReplyReplacesTheUnitsAndIntervalsAndIsSaved) {
    Writer payload;
    payload.s("banner-7");
    recordkit::Bytes bytes = payload.bytes();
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
    EXPECT_EQ(sent[0].payload, Writer().i(10).bytes());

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
    const recordkit::Bytes pastTheEnd = {0x00, 0x09, 'a', 'b'};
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
        {"ad reply cut in its intervals", CmdAd::getInstance(), 101,
         Writer().s("banner").i(0x01010101).bytes()},
        {"ad unit id past the end", CmdAd::getInstance(), 101, pastTheEnd},
        {"ad reply under another number", CmdAd::getInstance(), 1, Writer().s("b").bytes()},
        {"a reply to the rate command", CmdRate::getInstance(), 101, Writer().s("acc").bytes()},
        {"a reply to the share command", CmdShare::getInstance(), 101, Writer().i(1).i(11).s("x").bytes()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        freshRecords();
        LifeDB::life = 3;
        reply(c.command, c.cmd, c.payload);
        EXPECT_TRUE(store.written.empty());
        EXPECT_EQ(NoteDB::getMaxID(), 10);
        EXPECT_EQ(UserDB::getAccountID(), "");
        EXPECT_EQ(LifeDB::getLife(), 3);
    }
    // A URL that no command has is dropped.
    InputStream in;
    const recordkit::Bytes note = Writer().i(1).i(11).s("x").bytes();
    in.open(reinterpret_cast<const char*>(note.data()), static_cast<int>(note.size()));
    manager->recv("http://127.0.0.1:2007/notes", 101, in);
    EXPECT_EQ(NoteDB::getMaxID(), 10);
}

TEST_F(CommandsTest, ANoteCountBeyondItsBytesTakesOnlyTheNotesPresentAndAtMostTwenty) {
    Writer two;
    two.i(2000000000).i(11).s("a").i(12).s("b");
    reply(CmdNote::getInstance(), CmdNote::NOTES, two.bytes());
    EXPECT_EQ(NoteDB::getMaxID(), 12);

    freshRecords();
    Writer many;
    many.i(30);
    for (int id = 11; id < 41; ++id) {
        many.i(id).s("n" + std::to_string(id));
    }
    reply(CmdNote::getInstance(), CmdNote::NOTES, many.bytes());
    EXPECT_EQ(NoteDB::getMaxID(), 30);
}

}  // namespace
