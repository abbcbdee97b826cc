#include "data/PopDB.h"

#include <climits>

#include "data/OutputStream.h"
#include "data/RMSControl.h"
#include "data/RecordReader.h"

namespace {

constexpr const char* kKey = "pop_db";
// Room kept in the record for later fields: written as 0, read and ignored.
constexpr int kReserved = 9;

}  // namespace

DarkInt PopDB::highScore;

void PopDB::loadRMS() {
    if (!RMSControl::isHave(kKey)) {
        oneSaveRMS();
    }
    highScore = 0;
    RecordReader record(kKey);
    record.read(highScore, 0, INT_MAX);
    for (int i = 0; i < kReserved; ++i) {
        record.skipInt();
    }
}

void PopDB::saveRMS() {
    OutputStream out;
    out.writeInt(highScore.get());
    for (int i = 0; i < kReserved; ++i) {
        out.writeInt(0);
    }
    RMSControl::save(kKey, out);
}

// The score in memory is the default: 0 before anything was loaded.
void PopDB::oneSaveRMS() {
    saveRMS();
}

void PopDB::setHighScore(const int score) {
    if (score > highScore.get()) {
        highScore = score;
        saveRMS();
    }
}
