#include "data/AdDB.h"

#include <algorithm>

#include "Settings.h"
#include "data/OutputStream.h"
#include "data/RMSControl.h"
#include "data/RecordReader.h"

namespace {

constexpr const char* kKey = "ad_db";
// Launches between two requests for ad settings, until the server says otherwise.
constexpr int kRefreshIndex = 3;

void ask(const AdDB::Request request, const std::string& unitID) {
    if (AdDB::bridge != nullptr) {
        AdDB::bridge(request, unitID);
    }
}

// Shows on every max-th offer; a max of 0 (or a negative one from the server) keeps the placement off.
// Whether it showed.
bool offer(const int max, int& counter, const AdDB::Request request, const std::string& unitID) {
    if (max <= 0) {
        return false;
    }
    ++counter;
    if (counter < max) {
        return false;
    }
    counter = 0;
    ask(request, unitID);
    return true;
}

struct BannerPlacement {
    int& max;
    int& counter;
};

BannerPlacement placementOf(const AdDB::Banner screen) {
    switch (screen) {
        case AdDB::Banner::Map:
            return {AdDB::bannerMapMax, AdDB::bannerMapIndex};
        case AdDB::Banner::Game:
            return {AdDB::bannerGameMax, AdDB::bannerGamIndex};
        case AdDB::Banner::Option:
            return {AdDB::bannerOptionMax, AdDB::bannerOptionIndex};
        case AdDB::Banner::Pause:
            return {AdDB::bannerPauseMax, AdDB::bannerPauseIndex};
        case AdDB::Banner::Over:
            break;
    }
    return {AdDB::bannerOverMax, AdDB::bannerOverIndex};
}

// The rule of which banner is up lives here, in these three steps and AdDB::closeBanner: the banner up is
// the one the top screen's placement showed, or none.

void takeBannerDown() {
    AdDB::bannerUp = false;
    ask(AdDB::Request::CloseBanner, std::string());
}

// The top screen offers its placement; when that shows nothing, a banner still up belongs to a screen below
// and comes down.
void offerTopBanner() {
    const BannerPlacement placement = placementOf(AdDB::bannerScreens.back());
    if (offer(placement.max, placement.counter, AdDB::Request::ShowBanner, AdDB::bannerUnitID)) {
        AdDB::bannerUp = true;
    } else if (AdDB::bannerUp) {
        takeBannerDown();
    }
}

void openBanner(const AdDB::Banner screen) {
    AdDB::bannerScreens.push_back(screen);
    offerTopBanner();
}

void setMaxes(const int n) {
    AdDB::bannerMapMax = AdDB::bannerGameMax = AdDB::bannerOptionMax = AdDB::bannerPauseMax = n;
    AdDB::bannerWinMax = AdDB::bannerOverMax = n;
    AdDB::insertFirstMax = AdDB::insertWinMax = AdDB::insertOverMax = AdDB::insertEndMax = n;
}

void setDefaults() {
    AdDB::bannerUnitID = settings::kBannerUnitId;
    AdDB::insertUnitID = settings::kInsertUnitId;
    setMaxes(0);
    AdDB::refrechIndex = kRefreshIndex;
}

}  // namespace

std::string AdDB::bannerUnitID;
int AdDB::bannerMapMax = 0;
int AdDB::bannerGameMax = 0;
int AdDB::bannerOptionMax = 0;
int AdDB::bannerPauseMax = 0;
int AdDB::bannerWinMax = 0;
int AdDB::bannerOverMax = 0;
std::string AdDB::insertUnitID;
int AdDB::insertFirstMax = 0;
int AdDB::insertWinMax = 0;
int AdDB::insertOverMax = 0;
int AdDB::insertEndMax = 0;
int AdDB::refrechIndex = 0;
int AdDB::bannerMapIndex = 0;
int AdDB::bannerGamIndex = 0;
int AdDB::bannerOptionIndex = 0;
int AdDB::bannerPauseIndex = 0;
int AdDB::bannerWinIndex = 0;
int AdDB::bannerOverIndex = 0;
int AdDB::insertFirstIndex = 0;
int AdDB::insertWinIndex = 0;
int AdDB::insertOverIndex = 0;
int AdDB::insertEndIndex = 0;
std::vector<AdDB::Banner> AdDB::bannerScreens;
bool AdDB::bannerUp = false;
AdDB::Bridge AdDB::bridge = nullptr;

void AdDB::loadRMS() {
    if (!RMSControl::isHave(kKey)) {
        oneSaveRMS();
    }
    // Defaults go in first, so a field the read leaves untouched holds its default, not a value
    // from earlier. The reads below must keep the order of the writes in saveRMS.
    setDefaults();
    RecordReader(kKey)
        .read(bannerUnitID)
        .read(bannerMapMax)
        .read(bannerGameMax)
        .read(bannerOptionMax)
        .read(bannerPauseMax)
        .read(bannerWinMax)
        .read(bannerOverMax)
        .read(insertUnitID)
        .read(insertFirstMax)
        .read(insertWinMax)
        .read(insertOverMax)
        .read(insertEndMax)
        .read(refrechIndex);
}

void AdDB::saveRMS() {
    OutputStream out;
    out.writeUTF(bannerUnitID);
    out.writeInt(bannerMapMax);
    out.writeInt(bannerGameMax);
    out.writeInt(bannerOptionMax);
    out.writeInt(bannerPauseMax);
    out.writeInt(bannerWinMax);
    out.writeInt(bannerOverMax);
    out.writeUTF(insertUnitID);
    out.writeInt(insertFirstMax);
    out.writeInt(insertWinMax);
    out.writeInt(insertOverMax);
    out.writeInt(insertEndMax);
    out.writeInt(refrechIndex);
    RMSControl::save(kKey, out);
}

void AdDB::oneSaveRMS() {
    setDefaults();
    saveRMS();
}

void AdDB::setRefreshIndex(const int n) {
    refrechIndex = n;
    // Writes the whole record, while the other setters change memory only; called last, it stores
    // their values too.
    saveRMS();
}

void AdDB::showBannerMap() {
    openBanner(Banner::Map);
}

void AdDB::showBannerGame() {
    openBanner(Banner::Game);
}

void AdDB::showBannerOption() {
    openBanner(Banner::Option);
}

void AdDB::showBannerPause() {
    openBanner(Banner::Pause);
}

void AdDB::showBannerOver() {
    openBanner(Banner::Over);
}

void AdDB::showInsertOver() {
    offer(insertOverMax, insertOverIndex, Request::ShowInsert, insertUnitID);
}

void AdDB::showInsertFirst() {
    offer(insertFirstMax, insertFirstIndex, Request::ShowInsert, insertUnitID);
}

void AdDB::closeBanner(const Banner screen) {
    // Of two open screens of one kind the older goes first: removal is deferred, so a new screen is made
    // before the one it replaces is removed. A screen that never offered (or offered before a reset) has
    // nothing up.
    const auto found = std::find(bannerScreens.begin(), bannerScreens.end(), screen);
    if (found == bannerScreens.end()) {
        return;
    }
    const bool wasTop = found + 1 == bannerScreens.end();
    bannerScreens.erase(found);
    if (!wasTop) {
        return;
    }
    // Sent whether or not a banner is up: a close costs nothing, and no banner outlives its screen.
    takeBannerDown();
    if (!bannerScreens.empty()) {
        offerTopBanner();
    }
}

void AdDB::reset() {
    bannerUnitID.clear();
    insertUnitID.clear();
    setMaxes(0);
    refrechIndex = 0;
    bannerMapIndex = bannerGamIndex = bannerOptionIndex = bannerPauseIndex = bannerWinIndex = 0;
    bannerOverIndex = insertFirstIndex = insertWinIndex = insertOverIndex = insertEndIndex = 0;
    bannerScreens.clear();
    bannerUp = false;
}
