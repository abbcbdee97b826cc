/*
 * Keeps the account fields and switches in static members and mirrors them in two saved records.
 * Loading creates a record of defaults where there is none, then resets the fields and reads them
 * back; saving writes a record whole from the fields. Loading therefore has to come before the
 * first setter, because a setter saves both records with whatever the fields hold then.
 */
#include "data/UserDB.h"

#include "data/AccountRule.h"
#include "data/OutputStream.h"
#include "data/RMSControl.h"
#include "data/RecordReader.h"

namespace {

constexpr const char* kKey1 = "user_db";
constexpr const char* kKey2 = "user_db2";

void setDefaults1() {
    UserDB::userID = 0;
    UserDB::accountID.clear();
    UserDB::userName.clear();
    UserDB::music = true;
    UserDB::sound = true;
}

void setDefaults2() {
    UserDB::shareFacebook = false;
    UserDB::shareTwetter = false;
    UserDB::shareGoogle = false;
}

}  // namespace

int UserDB::userID = 0;
std::string UserDB::accountID;
std::string UserDB::userName;
bool UserDB::music = false;
bool UserDB::sound = false;
bool UserDB::shareFacebook = false;
bool UserDB::shareTwetter = false;
bool UserDB::shareGoogle = false;

void UserDB::loadRMS() {
    loadRMS1();
    loadRMS2();
}

void UserDB::saveRMS() {
    saveRMS1();
    saveRMS2();
}

void UserDB::loadRMS1() {
    if (!RMSControl::isHave(kKey1)) {
        oneSaveRMS1();
    }
    // Runs on every load, so that a field the read does not fill holds its default, not a value
    // left from before.
    setDefaults1();
    // The order and types must match the writes in saveRMS1: an int, two strings, two booleans.
    RecordReader(kKey1).read(userID).read(accountID).read(userName).read(music).read(sound);
    // An older game stored whatever a reply held; the server answers no other id, so the game asks for a
    // new account instead of sending it at every start.
    if (!accountID.empty() && !isAccountID(accountID)) {
        // Cleared in memory only; the stored record keeps the old id until the next save.
        accountID.clear();
    }
    // A stored name the server would refuse is asked for again before the next daily game is sent.
    if (!userName.empty() && !isPlayerName(userName)) {
        userName.clear();
    }
}

void UserDB::saveRMS1() {
    OutputStream out;
    out.writeInt(userID);
    out.writeUTF(accountID);
    out.writeUTF(userName);
    out.writeBool(music ? 1 : 0);
    out.writeBool(sound ? 1 : 0);
    RMSControl::save(kKey1, out);
}

void UserDB::oneSaveRMS1() {
    setDefaults1();
    saveRMS1();
}

void UserDB::loadRMS2() {
    if (!RMSControl::isHave(kKey2)) {
        oneSaveRMS2();
    }
    setDefaults2();
    RecordReader(kKey2).read(shareFacebook).read(shareTwetter).read(shareGoogle);
}

void UserDB::saveRMS2() {
    OutputStream out;
    out.writeBool(shareFacebook ? 1 : 0);
    out.writeBool(shareTwetter ? 1 : 0);
    out.writeBool(shareGoogle ? 1 : 0);
    RMSControl::save(kKey2, out);
}

void UserDB::oneSaveRMS2() {
    setDefaults2();
    saveRMS2();
}

// Rewrites both records, although only one field of the first has changed.
void UserDB::saveSound(const bool on) {
    sound = on;
    saveRMS();
}

void UserDB::saveAccountID(const std::string& id) {
    accountID = id;
    saveRMS();
}

bool UserDB::isAccountID(const std::string& id) {
    return AccountRule::isAccountID(id);
}

void UserDB::saveUserName(const std::string& name) {
    userName = name;
    saveRMS();
}

bool UserDB::isPlayerName(const std::string& name) {
    return AccountRule::isPlayerName(name);
}
