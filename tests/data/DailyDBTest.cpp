// The counted daily game's record: the day's first complete game is kept with its taps and later ones of
// the same day are not; it reads back whole; and bytes cut short or made up never load a game that the
// server would be sent, nor read past what is stored.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "data/DailyDB.h"
#include "data/RecordKit.h"
#include "engine/Log.h"

namespace {

using recordkit::Bytes;

constexpr const char* kKey = "daily_db";
const std::vector<DailyTap> kTaps = {{0, 0}, {3, 4}, {9, 8}, {1, 2}};

// A record as the game writes it, with `count` as its tap count and the taps' bytes as given.
Bytes recordBytes(const int day, const int score, const int state, const int count, const Bytes& cells) {
    OutputStream out;
    out.writeInt(day);
    out.writeInt(score);
    out.writeInt(state);
    out.writeShort(count);
    out.writeBuf(reinterpret_cast<const char*>(cells.data()), static_cast<int>(cells.size()));
    std::vector<char> raw(static_cast<size_t>(out.getSize()));
    out.getBuf(raw.data(), static_cast<unsigned>(raw.size()));
    return Bytes(raw.begin(), raw.end());
}

Bytes cellsOf(const std::vector<DailyTap>& taps) {
    Bytes cells;
    for (const DailyTap t : taps) {
        cells.push_back(static_cast<unsigned char>(t.row));
        cells.push_back(static_cast<unsigned char>(t.col));
    }
    return cells;
}

class DailyRecord : public recordkit::RecordTest {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(RecordTest::SetUp());
        engine::Log::setSink([this](const std::string& tag, const std::string& line) {
            if (tag == "records") {
                logged.push_back(line);
            }
        });
    }
    void TearDown() override {
        engine::Log::setSink({});
        RecordTest::TearDown();
    }

    // A relaunch: the record loaded afresh from what is stored.
    void reload() {
        DailyDB::reset();
        DailyDB::loadRMS();
    }

    std::vector<std::string> logged;
};

TEST_F(DailyRecord, TheFirstCompleteGameOfADayCountsAndLaterOnesThatDayChangeNothing) {
    DailyDB::loadRMS();
    EXPECT_EQ(DailyDB::getDay(), -1);
    EXPECT_EQ(DailyDB::getState(), DailyDB::NONE);
    EXPECT_FALSE(DailyDB::isPlayed(20500));

    struct Game {
        int day;
        int score;
        std::vector<DailyTap> taps;
        bool counted;
        int keptScore;  // what the record holds afterwards
    };
    // A better second game the same day is practice: the first counts, whatever followed it.
    const std::vector<Game> games = {
        {20500, 1200, kTaps, true, 1200}, {20500, 9000, {{1, 1}}, false, 1200},
        {20500, 10, {}, false, 1200},     {20501, 700, {{2, 2}, {0, 5}}, true, 700},
        {20501, 800, kTaps, false, 700},
    };
    for (const Game& game : games) {
        SCOPED_TRACE("day " + std::to_string(game.day) + " score " + std::to_string(game.score));
        store.forget();
        EXPECT_EQ(DailyDB::keep(game.day, game.score, game.taps), game.counted);
        EXPECT_EQ(store.written, game.counted ? std::vector<std::string>{kKey} : std::vector<std::string>{});
        EXPECT_EQ(DailyDB::getDay(), game.day);
        EXPECT_EQ(DailyDB::getScore(), game.keptScore);
        EXPECT_TRUE(DailyDB::isPlayed(game.day));
        // And a relaunch finds the same.
        reload();
        EXPECT_EQ(DailyDB::getScore(), game.keptScore);
        EXPECT_EQ(DailyDB::getState(), DailyDB::WAITING);
    }
    EXPECT_EQ(DailyDB::getTaps(), (std::vector<DailyTap>{{2, 2}, {0, 5}}));
}

TEST_F(DailyRecord, TheWayToTheServerIsKeptAcrossALaunchAndNeverStartsWithoutAGame) {
    DailyDB::loadRMS();
    DailyDB::setState(DailyDB::SENT);
    EXPECT_EQ(DailyDB::getState(), DailyDB::NONE) << "no game, nothing to have sent";
    ASSERT_TRUE(DailyDB::keep(20500, 1500, kTaps));
    for (const DailyDB::State state : {DailyDB::SENT, DailyDB::REFUSED}) {
        DailyDB::setState(state);
        reload();
        EXPECT_EQ(DailyDB::getState(), state);
        EXPECT_EQ(DailyDB::getTaps(), kTaps);
        EXPECT_EQ(DailyDB::getScore(), 1500);
    }
    EXPECT_EQ(recordkit::storedBytes(kKey), recordBytes(20500, 1500, DailyDB::REFUSED, 4, cellsOf(kTaps)));
}

TEST_F(DailyRecord, BytesCutShortOrMadeUpLoadNoGameAndSayItOnce) {
    const Bytes whole = recordBytes(20500, 1500, DailyDB::WAITING, 4, cellsOf(kTaps));
    // Every cut of a good record: only the whole one holds a game.
    for (size_t cut = 0; cut < whole.size(); ++cut) {
        SCOPED_TRACE("cut to " + std::to_string(cut) + " bytes");
        recordkit::storeBytes(kKey, Bytes(whole.begin(), whole.begin() + static_cast<long>(cut)));
        logged.clear();
        reload();
        EXPECT_EQ(DailyDB::getState(), DailyDB::NONE);
        EXPECT_EQ(DailyDB::getDay(), -1);
        EXPECT_TRUE(DailyDB::getTaps().empty());
    }
    struct Case {
        const char* what;
        Bytes bytes;
    };
    const Bytes one = cellsOf({{1, 1}});
    const std::vector<Case> hostile = {
        {"a count larger than the bytes", recordBytes(20500, 1500, DailyDB::WAITING, 40, one)},
        {"a count beyond any game", recordBytes(20500, 1500, DailyDB::WAITING, 46, Bytes(92, 0))},
        {"a negative count", recordBytes(20500, 1500, DailyDB::WAITING, 0xFFFF, one)},
        {"a tap above the board", recordBytes(20500, 1500, DailyDB::WAITING, 1, {10, 0})},
        {"a tap right of the board", recordBytes(20500, 1500, DailyDB::WAITING, 1, {0, 9})},
        {"a tap of a negative row", recordBytes(20500, 1500, DailyDB::WAITING, 1, {0xFF, 0})},
        {"a game with no state", recordBytes(20500, 1500, DailyDB::NONE, 1, one)},
        {"a state and no day", recordBytes(-1, 0, DailyDB::SENT, 0, {})},
        {"a day before 1970", recordBytes(-7, 1500, DailyDB::WAITING, 1, one)},
        {"a state past the last", recordBytes(-1, 0, 9, 0, {})},
    };
    for (const Case& c : hostile) {
        SCOPED_TRACE(c.what);
        recordkit::storeBytes(kKey, c.bytes);
        logged.clear();
        reload();
        EXPECT_EQ(DailyDB::getState(), DailyDB::NONE);
        EXPECT_EQ(DailyDB::getDay(), -1);
        EXPECT_TRUE(DailyDB::getTaps().empty());
        EXPECT_FALSE(logged.empty()) << "a damaged record is said in the log";
        EXPECT_LE(logged.size(), 2u);
    }
    // Not base64 at all: read as no game.
    engine::SettingsStore::current().setString(kKey, "!!not base64!!");
    reload();
    EXPECT_EQ(DailyDB::getState(), DailyDB::NONE);
    // And the good record loads whole.
    recordkit::storeBytes(kKey, whole);
    reload();
    EXPECT_EQ(DailyDB::getState(), DailyDB::WAITING);
    EXPECT_EQ(DailyDB::getTaps(), kTaps);
}

TEST_F(DailyRecord, AGameOfMoreTapsThanABoardHoldsIsNotKept) {
    DailyDB::loadRMS();
    EXPECT_FALSE(DailyDB::keep(20500, 10, std::vector<DailyTap>(DailyDB::MAX_TAPS + 1)));
    EXPECT_FALSE(DailyDB::keep(-1, 10, kTaps));
    EXPECT_EQ(DailyDB::getState(), DailyDB::NONE);
    EXPECT_TRUE(DailyDB::keep(20500, 10, std::vector<DailyTap>(DailyDB::MAX_TAPS)));
}

}  // namespace
