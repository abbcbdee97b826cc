// Seeds for fuzz_record_ads: ad records as the game saves them, and damaged forms of them.
#include "RecordFuzz.h"
#include "SeedFolder.h"
#include "data/AdDB.h"

int main(int argc, char** argv) {
    const SeedFolder seeds(argc, argv);
    recordfuzz::writeSeeds(seeds, {"ad_db"},
                           {[] { AdDB::oneSaveRMS(); },
                            [] {
                                AdDB::oneSaveRMS();
                                AdDB::setBannerUnitID("banner-from-server");
                                AdDB::setBannerMapMax(2);
                                AdDB::setInsertOverMax(3);
                                AdDB::setRefreshIndex(9);
                            }});
    return 0;
}
