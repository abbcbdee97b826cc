#include "data/DailyDB.h"

#include <climits>

#include "data/OutputStream.h"
#include "data/RMSControl.h"
#include "data/RecordReader.h"
#include "engine/Log.h"

// "daily_db", in write order:
// | # | field                | type                      | default |
// | 1 | day                  | int (days since 1970 UTC) | -1      |
// | 2 | score                | int                       | 0       |
// | 3 | state                | int, NONE .. REFUSED      | NONE    |
// | 4 | n, the taps          | short, 0 .. MAX_TAPS      | 0       |
// | 5 | n x (row, col)       | 2 bytes each              |         |
// A record whose taps are cut short, too many or off the board holds no game a server would take: it is
// read as no counted game at all, and the day can be played for the count again.

namespace {

constexpr const char* kKey = "daily_db";
constexpr const char* kTag = "records";

void setDefaults() {
    DailyDB::day = -1;
    DailyDB::score = 0;
    DailyDB::state = DailyDB::NONE;
    DailyDB::taps.clear();
}

}  // namespace

int DailyDB::day = -1;
int DailyDB::score = 0;
DailyDB::State DailyDB::state = DailyDB::NONE;
std::vector<DailyTap> DailyDB::taps;

void DailyDB::loadRMS() {
    if (!RMSControl::isHave(kKey)) {
        oneSaveRMS();
    }
    setDefaults();
    int storedDay = -1;
    int storedScore = 0;
    int storedState = NONE;
    RecordReader record(kKey);
    record.read(storedDay, -1, INT_MAX).read(storedScore, 0, INT_MAX).read(storedState, NONE, REFUSED);
    InputStream& in = record.stream();
    const int n = in.readShort();
    std::vector<DailyTap> stored;
    bool whole = record.isWhole() && n >= 0 && n <= MAX_TAPS && in.available() >= 2 * n;
    for (int i = 0; whole && i < n; ++i) {
        const int row = in.readChar();
        const int col = in.readChar();
        whole = row < ROWS && col < COLS;
        stored.push_back(DailyTap{static_cast<int8_t>(row), static_cast<int8_t>(col)});
    }
    if (!whole || (storedState == NONE) != (storedDay < 0)) {
        // Only a record with something in it is worth a line: the defaults of a new one read whole.
        if (storedDay >= 0 || storedState != NONE) {
            engine::Log::write(kTag, "record %s holds no whole daily game; read as none", kKey);
        }
        return;
    }
    day = storedDay;
    score = storedScore;
    state = static_cast<State>(storedState);
    taps = std::move(stored);
}

void DailyDB::saveRMS() {
    OutputStream out;
    out.writeInt(day);
    out.writeInt(score);
    out.writeInt(state);
    out.writeShort(static_cast<int>(taps.size()));
    for (const DailyTap tap : taps) {
        out.writeChar(tap.row);
        out.writeChar(tap.col);
    }
    RMSControl::save(kKey, out);
}

void DailyDB::oneSaveRMS() {
    setDefaults();
    saveRMS();
}

bool DailyDB::keep(const int gameDay, const int gameScore, const std::vector<DailyTap>& gameTaps) {
    // Only the first counts: a player who could keep the best of many tries would be playing a
    // different game from one who plays once, and a board learnt by heart is not the day's board.
    if (gameDay < 0 || isPlayed(gameDay) || gameTaps.size() > static_cast<size_t>(MAX_TAPS)) {
        return false;
    }
    day = gameDay;
    score = gameScore;
    state = WAITING;
    taps = gameTaps;
    saveRMS();
    return true;
}

void DailyDB::setState(const State value) {
    if (state == NONE || state == value) {
        return;
    }
    state = value;
    saveRMS();
}

void DailyDB::reset() {
    setDefaults();
}
