// The counted daily game's record "daily_db" from hostile bytes or text: it loads as no game or as a whole
// one (a day, a state, at most a board's worth of taps, each on the board), and saved and loaded again it
// reads the same.
#include "RecordFuzz.h"
#include "data/DailyDB.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    recordfuzz::Store store;
    DailyDB::reset();
    store.put({"daily_db"}, data, size);
    DailyDB::loadRMS();
    const bool none = DailyDB::getState() == DailyDB::NONE;
    recordfuzz::check(none == (DailyDB::getDay() < 0));
    recordfuzz::check(!none || DailyDB::getTaps().empty());
    recordfuzz::check(DailyDB::getTaps().size() <= static_cast<size_t>(DailyDB::MAX_TAPS));
    for (const DailyTap tap : DailyDB::getTaps()) {
        recordfuzz::check(tap.row >= 0 && tap.row < DailyDB::ROWS && tap.col >= 0 && tap.col < DailyDB::COLS);
    }
    const int day = DailyDB::getDay();
    const int score = DailyDB::getScore();
    const std::vector<DailyTap> taps = DailyDB::getTaps();
    DailyDB::saveRMS();
    DailyDB::reset();
    DailyDB::loadRMS();
    recordfuzz::check(DailyDB::getDay() == day && DailyDB::getScore() == score && DailyDB::getTaps() == taps);
    return 0;
}
