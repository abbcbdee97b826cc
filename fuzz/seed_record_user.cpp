// Seeds for fuzz_record_user: both user records as the game saves them, and damaged forms of them.
#include "RecordFuzz.h"
#include "SeedFolder.h"
#include "data/UserDB.h"

int main(int argc, char** argv) {
    const SeedFolder seeds(argc, argv);
    recordfuzz::writeSeeds(seeds, {"user_db", "user_db2"},
                           {[] {
                                UserDB::oneSaveRMS1();
                                UserDB::oneSaveRMS2();
                            },
                            [] {
                                UserDB::userID = 42;
                                UserDB::accountID = "acc-0001";
                                UserDB::userName = "player";
                                UserDB::music = false;
                                UserDB::shareGoogle = true;
                                UserDB::saveRMS();
                            }});
    return 0;
}
