#include "data/LifeDB.h"

#include <algorithm>

#include "data/OutputStream.h"
#include "data/RMSControl.h"
#include "data/RecordReader.h"
#include "data/SystemTime.h"

namespace {

constexpr const char* kKey = "l_db";
// The timer is saved during the first second after each of these marks.
constexpr int kSaveEvery = 30;

void setDefaults() {
    LifeDB::life = LifeDB::MAX_LIFE;
    LifeDB::lifeTime = 0.0;
}

}  // namespace

DarkInt LifeDB::life;
double LifeDB::lifeTime = 0.0;

void LifeDB::loadRMS() {
    if (!RMSControl::isHave(kKey)) {
        oneSaveRMS();
    }
    setDefaults();
    int seconds = 0;
    RecordReader(kKey).read(life, 0, MAX_LIFE).read(seconds, 0, SECONDS_PER_LIFE - 1);
    lifeTime = static_cast<double>(seconds);
}

void LifeDB::saveRMS() {
    OutputStream out;
    out.writeInt(life.get());
    out.writeInt(static_cast<int>(lifeTime));
    RMSControl::save(kKey, out);
}

void LifeDB::oneSaveRMS() {
    setDefaults();
    saveRMS();
}

void LifeDB::addLifeRMS(const int n) {
    const long long sum = static_cast<long long>(life.get()) + n;
    life = static_cast<int>(std::clamp<long long>(sum, 0, MAX_LIFE));
    saveRMS();
}

void LifeDB::addOfflineLife(const int seconds) {
    // The time away comes from the server; a clock that went backwards costs no lives.
    addLifeRMS(std::max(seconds, 0) / SECONDS_PER_LIFE);
}

void LifeDB::updataLifeTime() {
    lifeTime += SystemTime::deltaTime;
    if (lifeTime >= static_cast<double>(SECONDS_PER_LIFE)) {
        lifeTime = 0.0;
        addLifeRMS(1);
    }
    if (static_cast<int>(lifeTime) % kSaveEvery == 0) {
        saveRMS();
    }
}
