// The two user records "user_db" and "user_db2" from hostile bytes or text: they load without reading
// outside the data, and saved and loaded again they read the same.
#include "RecordFuzz.h"
#include "data/UserDB.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    recordfuzz::Store store;
    store.put({"user_db", "user_db2"}, data, size);
    UserDB::loadRMS();
    const int id = UserDB::userID;
    const std::string account = UserDB::accountID;
    const std::string name = UserDB::userName;
    const bool switches[] = {UserDB::music, UserDB::sound, UserDB::shareFacebook, UserDB::shareTwetter,
                             UserDB::shareGoogle};
    recordfuzz::check(account.size() < 0x8000 && name.size() < 0x8000);
    UserDB::saveRMS();
    UserDB::loadRMS();
    const bool again[] = {UserDB::music, UserDB::sound, UserDB::shareFacebook, UserDB::shareTwetter,
                          UserDB::shareGoogle};
    recordfuzz::check(UserDB::userID == id && UserDB::accountID == account && UserDB::userName == name);
    for (size_t i = 0; i < sizeof switches; ++i) {
        recordfuzz::check(switches[i] == again[i]);
    }
    return 0;
}
