/*
 * Forwards each ad call to the JniAD singleton, and turns AdDB's request values into those same
 * calls, so both routes end in one place.
 */
#include "platform/SdkAd.h"

#include "platform/JniAD.h"

void SdkAd::showBanner(const std::string& unit) {
    JniAD::getInstance()->showBanner(unit);
}

void SdkAd::showInsert(const std::string& unit) {
    JniAD::getInstance()->showInsert(unit);
}

void SdkAd::closeBanner() {
    JniAD::getInstance()->closeBanner();
}

void SdkAd::openUrl(const std::string& url) {
    JniAD::getInstance()->openUrl(url);
}

void SdkAd::request(const AdDB::Request request, const std::string& unit) {
    // The unit matters for the two show requests only; closing ignores it.
    switch (request) {
        case AdDB::Request::ShowBanner:
            showBanner(unit);
            break;
        case AdDB::Request::ShowInsert:
            showInsert(unit);
            break;
        case AdDB::Request::CloseBanner:
            closeBanner();
            break;
    }
}
