// Seeds for fuzz_record_pop: high-score records as the game saves them, and damaged forms of them.
#include "RecordFuzz.h"
#include "SeedFolder.h"
#include "data/PopDB.h"

int main(int argc, char** argv) {
    const SeedFolder seeds(argc, argv);
    recordfuzz::writeSeeds(seeds, {"pop_db"},
                           {[] {
                                PopDB::highScore = 0;
                                PopDB::oneSaveRMS();
                            },
                            [] {
                                PopDB::highScore = 987654;
                                PopDB::saveRMS();
                            }});
    return 0;
}
