#include "net/CmdDaily.h"

#include "data/DailyDB.h"
#include "data/InputStream.h"
#include "data/OutputStream.h"
#include "data/UserDB.h"
#include "engine/Log.h"

namespace {

constexpr const char* kTag = "CmdDaily";
// A row's rank, name length, score and flag: no row takes fewer bytes.
constexpr int kSmallestRow = 4 + 2 + 4 + 1;

}  // namespace

CmdDaily* CmdDaily::instance = nullptr;

CmdDaily* CmdDaily::getInstance() {
    if (!instance) {
        instance = new CmdDaily;
    }
    return instance;
}

bool CmdDaily::sendPending() {
    const std::string account = UserDB::getAccountID();
    const std::string name = UserDB::getUserName();
    if (submitQueued || DailyDB::getState() != DailyDB::WAITING || !UserDB::isAccountID(account) ||
        !UserDB::isPlayerName(name)) {
        return false;
    }
    OutputStream body;
    body.writeUTF(account);
    body.writeInt(DailyDB::getDay());
    body.writeUTF(name);
    body.writeInt(DailyDB::getScore());
    const std::vector<DailyTap>& taps = DailyDB::getTaps();
    body.writeShort(static_cast<int>(taps.size()));
    for (const DailyTap tap : taps) {
        body.writeChar(tap.row);
        body.writeChar(tap.col);
    }
    send(SUBMIT, body);
    submitQueued = true;
    ++asking;
    return true;
}

void CmdDaily::sendStandings(const int day) {
    const std::string account = UserDB::getAccountID();
    OutputStream body;
    // Without an account the table still comes, without the player's own row.
    body.writeUTF(UserDB::isAccountID(account) ? account : std::string());
    body.writeInt(day);
    send(STANDINGS, body);
    ++asking;
}

void CmdDaily::sendRename(const std::string& name) {
    const std::string account = UserDB::getAccountID();
    // Without an account there is nobody to rename: the name goes with the next submission instead.
    if (!UserDB::isAccountID(account) || !UserDB::isPlayerName(name)) {
        return;
    }
    OutputStream body;
    body.writeUTF(account);
    body.writeUTF(name);
    send(RENAME, body);
}

void CmdDaily::recv(const int cmd, InputStream& payload) {
    if (cmd != STANDINGS_REPLY) {
        return;
    }
    // The answer to a submission or to a look: either way that request is done.
    asking = asking > 0 ? asking - 1 : 0;
    Standings got;
    got.day = payload.readInt();
    got.score = payload.readInt();
    got.rank = payload.readInt();
    got.entries = payload.readInt();
    const int k = payload.readChar();
    if (payload.isOverrun()) {
        engine::Log::write(kTag, "standings reply cut short, ignored");
        return;
    }
    // The count is the server's word; the bytes present are the limit, and no more than a top ten.
    for (int i = 0; i < k && i < TOP && payload.available() >= kSmallestRow; ++i) {
        Row row;
        row.rank = payload.readInt();
        row.name = payload.readUTF();
        row.score = payload.readInt();
        row.isPlayer = payload.readBool();
        if (payload.isOverrun()) {
            engine::Log::write(kTag, "standings row %d cut short, the rest ignored", i + 1);
            break;
        }
        if (!UserDB::isPlayerName(row.name)) {
            row.name = "?";
        }
        got.rows.push_back(row);
    }
    if (k > TOP) {
        engine::Log::write(kTag, "%d rows in a top ten; the first %d kept", k, TOP);
    }
    latest = got;
    engine::Log::info(kTag, "standings of day %d: score %d, rank %d of %d, %zu rows", got.day, got.score,
                      got.rank, got.entries, got.rows.size());
    // An entry of the player's on the day of the kept game: the server has it, whichever request asked.
    if (got.day == DailyDB::getDay() && got.score >= 0 && DailyDB::getState() == DailyDB::WAITING) {
        DailyDB::setState(DailyDB::SENT);
        submitQueued = false;
    }
}

void CmdDaily::refused(const int requestCmd, const int status) {
    if (requestCmd == RENAME) {
        engine::Log::write(kTag, "the server refused the new name (status %d)", status);
        return;
    }
    asking = asking > 0 ? asking - 1 : 0;
    if (requestCmd != SUBMIT) {
        return;
    }
    submitQueued = false;
    // A day too old, taps that do not replay, another game already entered: sending it again changes
    // nothing. Anything else (an account the server lost, a server in trouble) is tried at the next start.
    if (status == BAD_REQUEST || status == ALREADY_ENTERED) {
        engine::Log::write(kTag, "the server refused the daily game (status %d); it is not sent again",
                           status);
        DailyDB::setState(DailyDB::REFUSED);
    }
}

const CmdDaily::Standings* CmdDaily::getStandings(const int day) const {
    return latest.day == day && day >= 0 ? &latest : nullptr;
}

void CmdDaily::reset() {
    latest = Standings();
    submitQueued = false;
    asking = 0;
}
