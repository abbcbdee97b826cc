// The ad record "ad_db" from hostile bytes or text: it loads without reading outside the data, and saved
// and loaded again it reads the same.
#include "RecordFuzz.h"
#include "data/AdDB.h"

namespace {

std::vector<int> numbers() {
    return {AdDB::bannerMapMax,  AdDB::bannerGameMax, AdDB::bannerOptionMax, AdDB::bannerPauseMax,
            AdDB::bannerWinMax,  AdDB::bannerOverMax, AdDB::insertFirstMax,  AdDB::insertWinMax,
            AdDB::insertOverMax, AdDB::insertEndMax,  AdDB::refrechIndex};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    recordfuzz::Store store;
    store.put({"ad_db"}, data, size);
    AdDB::loadRMS();
    const std::string banner = AdDB::bannerUnitID;
    const std::string insert = AdDB::insertUnitID;
    const std::vector<int> loaded = numbers();
    recordfuzz::check(banner.size() < 0x8000 && insert.size() < 0x8000);
    AdDB::saveRMS();
    AdDB::loadRMS();
    recordfuzz::check(AdDB::bannerUnitID == banner && AdDB::insertUnitID == insert && numbers() == loaded);
    return 0;
}
