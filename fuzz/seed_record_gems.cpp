// Seeds for fuzz_record_gems: gem records as the game saves them, and damaged forms of them.
#include "RecordFuzz.h"
#include "SeedFolder.h"
#include "data/GoldDB.h"

int main(int argc, char** argv) {
    const SeedFolder seeds(argc, argv);
    recordfuzz::writeSeeds(seeds, {"g_db"},
                           {[] { GoldDB::oneSaveRMS(); },
                            [] {
                                GoldDB::gem = 12345;
                                GoldDB::luckyCoin = 7;
                                GoldDB::saveRMS();
                            }});
    return 0;
}
