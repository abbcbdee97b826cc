/*
 * Decides when a screen's ad offer becomes a request to the platform, and keeps the settings
 * behind that in one stored record. Each show method passes its placement's limit and counter to
 * offer, which counts and, once the limit is reached, sends the request through ask to the bridge.
 * The limits, unit identifiers and refresh interval are saved; the counters are not, so they start
 * from 0 on every launch. The limits start at 0 as well, so offers count only after loadRMS or a
 * setter has raised them.
 */
#include "data/AdDB.h"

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
void offer(const int max, int& counter, const AdDB::Request request, const std::string& unitID) {
    // Returning before the count leaves the counter as it was, so a placement switched on again
    // continues from its old count.
    if (max <= 0) {
        return;
    }
    ++counter;
    // With a max of 3 the counter goes 1, 2, 3 and the third offer asks, then it restarts from 0.
    // The >= matters when the max is lowered: a counter at 4 under a new max of 2 becomes 5 and
    // still asks.
    if (counter >= max) {
        // The turn is used up even if ask finds no bridge.
        counter = 0;
        ask(request, unitID);
    }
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
    offer(bannerMapMax, bannerMapIndex, Request::ShowBanner, bannerUnitID);
}

void AdDB::showBannerGame() {
    offer(bannerGameMax, bannerGamIndex, Request::ShowBanner, bannerUnitID);
}

void AdDB::showBannerOption() {
    offer(bannerOptionMax, bannerOptionIndex, Request::ShowBanner, bannerUnitID);
}

void AdDB::showBannerPause() {
    offer(bannerPauseMax, bannerPauseIndex, Request::ShowBanner, bannerUnitID);
}

void AdDB::showBannerOver() {
    offer(bannerOverMax, bannerOverIndex, Request::ShowBanner, bannerUnitID);
}

void AdDB::showInsertOver() {
    offer(insertOverMax, insertOverIndex, Request::ShowInsert, insertUnitID);
}

void AdDB::showInsertFirst() {
    offer(insertFirstMax, insertFirstIndex, Request::ShowInsert, insertUnitID);
}

void AdDB::closeBanner() {
    ask(Request::CloseBanner, std::string());
}

void AdDB::reset() {
    bannerUnitID.clear();
    insertUnitID.clear();
    setMaxes(0);
    // Zero, not kRefreshIndex: this is the static's value before loadRMS.
    refrechIndex = 0;
    bannerMapIndex = bannerGamIndex = bannerOptionIndex = bannerPauseIndex = bannerWinIndex = 0;
    bannerOverIndex = insertFirstIndex = insertWinIndex = insertOverIndex = insertEndIndex = 0;
}
