// The life record "l_db" from hostile bytes or text: lives and the timer load in range, and saved and
// loaded again they read the same.
#include "RecordFuzz.h"
#include "data/LifeDB.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    recordfuzz::Store store;
    store.put({"l_db"}, data, size);
    LifeDB::loadRMS();
    const int life = LifeDB::getLife();
    const float timer = LifeDB::lifeTime;
    recordfuzz::check(life >= 0 && life <= LifeDB::MAX_LIFE && timer >= 0.0f &&
                      timer < static_cast<float>(LifeDB::SECONDS_PER_LIFE));
    LifeDB::saveRMS();
    LifeDB::loadRMS();
    recordfuzz::check(LifeDB::getLife() == life && LifeDB::lifeTime == timer);
    return 0;
}
