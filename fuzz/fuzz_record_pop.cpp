// The high-score record "pop_db" from hostile bytes or text: the score loads as no less than 0, and saved
// and loaded again it reads the same.
#include "RecordFuzz.h"
#include "data/PopDB.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    recordfuzz::Store store;
    PopDB::highScore = 0;
    store.put({"pop_db"}, data, size);
    PopDB::loadRMS();
    const int score = PopDB::getHighScore();
    recordfuzz::check(score >= 0);
    PopDB::saveRMS();
    PopDB::loadRMS();
    recordfuzz::check(PopDB::getHighScore() == score);
    return 0;
}
