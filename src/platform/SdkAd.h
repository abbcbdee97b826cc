// The game's front to the platform's ads: the ad record (AdDB) decides when, this forwards to the ad
// service of the Java bridge.
#pragma once

#include <string>

#include "data/AdDB.h"

class SdkAd {
public:
    SdkAd() = delete;

    static void showBanner(const std::string& unit);
    static void showInsert(const std::string& unit);
    static void closeBanner();
    static void openUrl(const std::string& url);

    // What the host hands AdDB as its bridge, so that the ad record's requests reach the calls above.
    static void request(AdDB::Request request, const std::string& unit);
};
