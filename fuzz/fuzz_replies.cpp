// The whole reply path over hostile bytes: a body as the server sends it ("data=" and base64), the package
// it decodes to, and the command that URL belongs to reading it into records kept in memory. Nothing may
// read outside its buffers, and a reply may add no more notes than the bytes carry, nor more than twenty,
// nor a row of the day's table beyond ten or under a name the screen cannot show.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include "data/AdDB.h"
#include "data/DailyDB.h"
#include "data/InputStream.h"
#include "data/LifeDB.h"
#include "data/NoteDB.h"
#include "data/PIMap.h"
#include "data/UserDB.h"
#include "engine/Log.h"
#include "engine/SettingsStore.h"
#include "net/CmdAd.h"
#include "net/CmdDaily.h"
#include "net/CmdManager.h"
#include "net/CmdNote.h"
#include "net/CmdRate.h"
#include "net/CmdShare.h"
#include "net/CmdUser.h"
#include "net/HttpManager.h"
#include "net/PKG.h"

namespace {

void check(bool ok) {
    if (!ok) {
        std::abort();
    }
}

CmdManager& commands() {
    static CmdManager manager = [] {
        engine::Log::setSink([](const std::string&, const std::string&) {});
        CmdUser::getInstance()->init("http://127.0.0.1:2007/user");
        CmdAd::getInstance()->init("http://127.0.0.1:2005/ad");
        CmdRate::getInstance()->init("http://127.0.0.1:2005/rate");
        CmdShare::getInstance()->init("http://127.0.0.1:2005/share");
        CmdNote::getInstance()->init("http://127.0.0.1:2007/note");
        CmdDaily::getInstance()->init("http://127.0.0.1:2007/daily");
        CmdManager made;
        made.add(CmdUser::getInstance());
        made.add(CmdAd::getInstance());
        made.add(CmdRate::getInstance());
        made.add(CmdShare::getInstance());
        made.add(CmdNote::getInstance());
        made.add(CmdDaily::getInstance());
        return made;
    }();
    return manager;
}

}  // namespace

// Layout: one byte choosing the command whose URL the reply comes back to, then the reply body.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) {
        return 0;
    }
    CmdManager& manager = commands();
    CmdBase* const targets[] = {CmdUser::getInstance(),  CmdAd::getInstance(),   CmdRate::getInstance(),
                                CmdShare::getInstance(), CmdNote::getInstance(), CmdDaily::getInstance()};
    CmdBase* const target = targets[data[0] % 6];
    const std::string body(reinterpret_cast<const char*>(data + 1), size - 1);

    engine::MemorySettingsStore store;
    engine::SettingsStore::install(&store);
    AdDB::reset();
    NoteDB::reset();
    UserDB::accountID.clear();
    AdDB::loadRMS();
    UserDB::loadRMS();
    LifeDB::loadRMS();
    NoteDB::loadRMS();
    DailyDB::reset();
    DailyDB::loadRMS();
    CmdDaily::getInstance()->reset();
    const size_t notesBefore = NoteDB::rmsList.size();

    const std::unique_ptr<PKG> pkg(HttpManager::parseReply(body, target->getURL()));
    if (pkg) {
        check(pkg->len >= 0 && static_cast<size_t>(pkg->len) <= body.size());
        InputStream payload;
        payload.open(pkg->data, pkg->len);
        manager.recv(target->getURL(), pkg->cmd, payload);
        check(payload.getPosition() <= payload.getSize());
    }
    // Pruning keeps the store below twenty; each note takes at least six bytes of the reply. Whatever the
    // reply, every note is one the screen can show, under an id the server hands out or the game ships,
    // and an account id has the server's shape.
    check(NoteDB::rmsList.size() < NoteDB::MAX_NOTES);
    check(NoteDB::rmsList.size() <= notesBefore || pkg);
    for (const PIMap* const note : NoteDB::rmsList) {
        check(NoteDB::canShow(note->getString("text")));
        check(note->getInt("id") >= 1 && note->getInt("id") <= NoteDB::LAST_SERVER_ID);
    }
    check(UserDB::getAccountID().empty() || UserDB::isAccountID(UserDB::getAccountID()));
    check(LifeDB::getLife() >= 0 && LifeDB::getLife() <= LifeDB::MAX_LIFE);
    check(AdDB::bannerMapMax >= 0 && AdDB::bannerMapMax <= 255);
    for (int day = -1; day <= 1; ++day) {
        if (const CmdDaily::Standings* const standings = CmdDaily::getInstance()->getStandings(day)) {
            check(standings->rows.size() <= static_cast<size_t>(CmdDaily::TOP));
            for (const CmdDaily::Row& row : standings->rows) {
                check(row.name == "?" || UserDB::isPlayerName(row.name));
            }
        }
    }

    NoteDB::reset();
    AdDB::reset();
    engine::SettingsStore::install(nullptr);
    return 0;
}
