// The player's account and switches: "user_db" (ids, name, music, sound) and "user_db2" (sharing flags).
#pragma once

#include <cstddef>
#include <string>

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
    static std::string getAccountID() { return accountID; }
    static bool isMusic() { return music; }
    static bool isSound() { return sound; }
    static bool isFacebook() { return shareFacebook; }
    static bool isTwitter() { return shareTwetter; }
    static bool isGoogle() { return shareGoogle; }

    static constexpr size_t ACCOUNT_ID_LENGTH = 32;

    static int userID;
    static std::string accountID;
    static std::string userName;
    static bool music;
    static bool sound;
    static bool shareFacebook;
    static bool shareTwetter;
    static bool shareGoogle;
};
