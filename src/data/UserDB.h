// The player's account and switches: "user_db" (ids, name, music, sound) and "user_db2" (sharing flags).
#pragma once

#include <cstddef>
#include <string>

#include "data/AccountRule.h"

class UserDB {
public:
    UserDB() = delete;

    static void loadRMS();
    static void saveRMS();
    static void loadRMS1();
    static void saveRMS1();
    static void oneSaveRMS1();
    static void loadRMS2();
    static void saveRMS2();
    static void oneSaveRMS2();

    static void saveSound(bool on);
    static void saveAccountID(const std::string& id);
    // The shape of the ids the server makes: 32 lowercase hex digits. Nothing else is stored or sent.
    static bool isAccountID(const std::string& id);
    // The player's name on the daily board, stored with the account: saved and kept as given.
    static void saveUserName(const std::string& name);
    // A name every screen can show: 3 to 16 of A-Z a-z 0-9, space, '-', '_' and '.', with no space at
    // either end and never two in a row. The server holds names to the same rule (AccountRule).
    static bool isPlayerName(const std::string& name);
    static std::string getUserName() { return userName; }
    static std::string getAccountID() { return accountID; }
    static bool isMusic() { return music; }
    static bool isSound() { return sound; }
    static bool isFacebook() { return shareFacebook; }
    static bool isTwitter() { return shareTwetter; }
    static bool isGoogle() { return shareGoogle; }

    static constexpr size_t ACCOUNT_ID_LENGTH = AccountRule::ID_LENGTH;
    static constexpr size_t NAME_SHORTEST = AccountRule::NAME_SHORTEST;
    static constexpr size_t NAME_LONGEST = AccountRule::NAME_LONGEST;

    static int userID;
    static std::string accountID;
    static std::string userName;
    static bool music;
    static bool sound;
    static bool shareFacebook;
    static bool shareTwetter;
    static bool shareGoogle;
};
