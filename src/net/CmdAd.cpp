/*
 * Asks the server for ad settings once enough calls have been counted, and stores the reply. The
 * count lives in AdDB, and a reply is read whole into locals before it replaces any setting.
 */
#include "net/CmdAd.h"

#include "data/AdDB.h"
#include "data/InputStream.h"
#include "data/OutputStream.h"
#include "engine/Log.h"
#include "net/Platform.h"

CmdAd* CmdAd::instance = nullptr;

CmdAd* CmdAd::getInstance() {
    if (!instance) {
        instance = new CmdAd;
    }
    return instance;
}

void CmdAd::sendRefreshAd() {
    const int starts = AdDB::getRefreshIndex();
    // From a stored 0, three calls only raise the count to 1, 2 and 3; the fourth sets it back to
    // 0 and sends. The reset comes when the request is queued, whether or not a reply follows.
    if (starts < STARTS_BETWEEN) {
        AdDB::setRefreshIndex(starts + 1);
        return;
    }
    AdDB::setRefreshIndex(0);
    OutputStream body;
    body.writeUTF(Platform::getPlatform());
    body.writeUTF(Platform::getGameName());
    send(REFRESH, body);
}

void CmdAd::recv(const int cmd, InputStream& payload) {
    if (cmd != SETTINGS) {
        return;
    }
    // The reads must keep the reply's order: unit id, six banner values, unit id, four insert
    // values.
    const std::string bannerUnit = payload.readUTF();
    int banner[6] = {};
    for (int& n : banner) {
        n = payload.readChar();
    }
    const std::string insertUnit = payload.readUTF();
    int insert[4] = {};
    for (int& n : insert) {
        n = payload.readChar();
    }
    // A cut reply would turn the missing intervals into zeros, switching placements off: keep the old ones.
    if (payload.isOverrun()) {
        engine::Log::write("CmdAd", "ad settings cut short, ignored");
        return;
    }
    AdDB::setBannerUnitID(bannerUnit);
    AdDB::setBannerMapMax(banner[0]);
    AdDB::setBannerGameMax(banner[1]);
    AdDB::setBannerOptionMax(banner[2]);
    AdDB::setBannerPauseMax(banner[3]);
    AdDB::setBannerWinMax(banner[4]);
    AdDB::setBannerOverMax(banner[5]);
    AdDB::setInsertUnitID(insertUnit);
    AdDB::setInsertFirstMax(insert[0]);
    AdDB::setInsertWinMax(insert[1]);
    AdDB::setInsertOverMax(insert[2]);
    AdDB::setInsertEndMax(insert[3]);
    AdDB::saveRMS();
}
