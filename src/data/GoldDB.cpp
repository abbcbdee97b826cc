/*
 * Keeps two balances in memory as DarkInts and in one record as plain integers, gems first;
 * loading and saving must agree on that order. Loading writes a starting record when there is
 * none, then reads it back.
 */
#include "data/GoldDB.h"

#include <algorithm>

#include "data/OutputStream.h"
#include "data/RMSControl.h"
#include "data/RecordReader.h"

namespace {

constexpr const char* kKey = "g_db";
constexpr int kStartGems = 100;

void setDefaults() {
    GoldDB::gem = kStartGems;
    GoldDB::luckyCoin = 0;
}

}  // namespace

DarkInt GoldDB::gem;
DarkInt GoldDB::luckyCoin;

void GoldDB::loadRMS() {
    if (!RMSControl::isHave(kKey)) {
        oneSaveRMS();
    }
    setDefaults();
    RecordReader(kKey).read(gem, 0, MAX_GEM).read(luckyCoin, 0, MAX_GEM);
}

void GoldDB::saveRMS() {
    OutputStream out;
    out.writeInt(gem.get());
    out.writeInt(luckyCoin.get());
    RMSControl::save(kKey, out);
}

void GoldDB::oneSaveRMS() {
    setDefaults();
    saveRMS();
}

void GoldDB::addGemRMS(const int n) {
    // The sum stays in the range a record may hold instead of overflowing.
    const long long sum = static_cast<long long>(gem.get()) + n;
    // With 30 gems, adding -50 gives 0, not a refusal, so a caller that spends must compare the
    // balance first.
    gem = static_cast<int>(std::clamp<long long>(sum, 0, MAX_GEM));
    saveRMS();
}
