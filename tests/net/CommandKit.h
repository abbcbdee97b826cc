// Shared by the command tests: the commands wired to a dispatcher as the host wires them, records in
// a store of the test's own, and the packages the game has queued, read back field by field.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "data/AdDB.h"
#include "data/DailyDB.h"
#include "data/InputStream.h"
#include "data/LifeDB.h"
#include "data/NoteDB.h"
#include "data/RecordKit.h"
#include "data/UserDB.h"
#include "net/CmdAd.h"
#include "net/CmdDaily.h"
#include "net/CmdManager.h"
#include "net/CmdNote.h"
#include "net/CmdRate.h"
#include "net/CmdShare.h"
#include "net/CmdUser.h"
#include "net/HttpManager.h"
#include "net/PKG.h"

namespace commandkit {

struct Sent {
    std::string path;
    int cmd = 0;
    std::vector<unsigned char> payload;
};

// The commands' URLs on `host:ad` and `host:user`, and a dispatcher in the host's order.
inline CmdManager& wire(const std::string& host, const int adPort, const int userPort) {
    const std::string ad = "http://" + host + ":" + std::to_string(adPort);
    const std::string user = "http://" + host + ":" + std::to_string(userPort);
    CmdUser::getInstance()->init(user + "/user");
    CmdAd::getInstance()->init(ad + "/ad");
    CmdRate::getInstance()->init(ad + "/rate");
    CmdShare::getInstance()->init(ad + "/share");
    CmdNote::getInstance()->init(user + "/note");
    CmdDaily::getInstance()->init(user + "/daily");
    static CmdManager manager = [] {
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

// Takes every queued request out of the send queue (the worker is not running), oldest first.
inline std::vector<Sent> takeSent() {
    std::vector<Sent> sent;
    std::lock_guard<std::mutex> lock(HttpManager::lock_send);
    for (PKG* const pkg : HttpManager::sendList) {
        const size_t slash = pkg->url.find('/', pkg->url.find("//") + 2);
        Sent one;
        one.path = pkg->url.substr(slash);
        one.cmd = pkg->cmd;
        one.payload.assign(pkg->data, pkg->data + pkg->len);
        sent.push_back(one);
        delete pkg;
    }
    HttpManager::sendList.clear();
    return sent;
}

inline std::vector<unsigned char> strings(const std::vector<std::string>& texts) {
    recordkit::Writer writer;
    for (const std::string& text : texts) {
        writer.s(text);
    }
    return writer.bytes();
}

// Every record back to a first launch in an empty store of the test's own.
class Commands : public ::testing::Test {
protected:
    void SetUp() override {
        HttpManager::shutdown();
        engine::SettingsStore::install(&store);
        freshRecords();
        manager = &wire("127.0.0.1", 2005, 2007);
        CmdUser::getInstance()->total = 0.0f;
    }
    void TearDown() override {
        HttpManager::shutdown();
        NoteDB::reset();
        AdDB::reset();
        DailyDB::reset();
        CmdDaily::getInstance()->reset();
        UserDB::accountID.clear();
        UserDB::userName.clear();
        engine::SettingsStore::install(nullptr);
    }

    // A first launch: an empty store, the records loaded from it.
    void freshRecords() {
        store = recordkit::RecordingStore();
        AdDB::reset();
        NoteDB::reset();
        DailyDB::reset();
        CmdDaily::getInstance()->reset();
        UserDB::accountID.clear();
        UserDB::userName.clear();
        AdDB::loadRMS();
        UserDB::loadRMS();
        LifeDB::loadRMS();
        NoteDB::loadRMS();
        DailyDB::loadRMS();
        store.forget();
    }

    // A reply as the frame hands it over.
    void reply(CmdBase* const command, const int cmd, const std::vector<unsigned char>& payload) {
        InputStream in;
        in.open(reinterpret_cast<const char*>(payload.data()), static_cast<int>(payload.size()));
        manager->recv(command->getURL(), cmd, in);
    }

    recordkit::RecordingStore store;
    CmdManager* manager = nullptr;
};

}  // namespace commandkit
