// The gem record "g_db" from hostile bytes or text: what loads is in range, and saved and loaded again it
// reads the same.
#include "RecordFuzz.h"
#include "data/GoldDB.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    recordfuzz::Store store;
    store.put({"g_db"}, data, size);
    GoldDB::loadRMS();
    const int gems = GoldDB::getGemRMS();
    const int coins = GoldDB::luckyCoin.get();
    recordfuzz::check(gems >= 0 && gems <= GoldDB::MAX_GEM && coins >= 0 && coins <= GoldDB::MAX_GEM);
    GoldDB::saveRMS();
    GoldDB::loadRMS();
    recordfuzz::check(GoldDB::getGemRMS() == gems && GoldDB::luckyCoin.get() == coins);
    return 0;
}
