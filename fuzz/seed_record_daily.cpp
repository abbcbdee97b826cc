// Seeds for fuzz_record_daily: the counted daily game's record as the game saves it, with no game, a short
// game and the longest, and damaged forms of them.
#include "RecordFuzz.h"
#include "SeedFolder.h"
#include "data/DailyDB.h"

int main(int argc, char** argv) {
    const SeedFolder seeds(argc, argv);
    recordfuzz::writeSeeds(seeds, {"daily_db"},
                           {[] { DailyDB::oneSaveRMS(); },
                            [] {
                                DailyDB::reset();
                                DailyDB::keep(20514, 1500, {{0, 0}, {3, 4}, {9, 8}});
                            },
                            [] {
                                DailyDB::reset();
                                DailyDB::keep(20514, 42500, std::vector<DailyTap>(DailyDB::MAX_TAPS, {1, 2}));
                                DailyDB::setState(DailyDB::REFUSED);
                            }});
    return 0;
}
