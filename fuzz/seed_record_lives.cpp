// Seeds for fuzz_record_lives: life records as the game saves them, and damaged forms of them.
#include "RecordFuzz.h"
#include "SeedFolder.h"
#include "data/LifeDB.h"

int main(int argc, char** argv) {
    const SeedFolder seeds(argc, argv);
    recordfuzz::writeSeeds(seeds, {"l_db"},
                           {[] { LifeDB::oneSaveRMS(); },
                            [] {
                                LifeDB::life = 2;
                                LifeDB::lifeTime = 451.5f;
                                LifeDB::saveRMS();
                            }});
    return 0;
}
