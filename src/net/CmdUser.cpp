#include "net/CmdUser.h"

#include "data/InputStream.h"
#include "data/LifeDB.h"
#include "data/OutputStream.h"
#include "data/SystemTime.h"
#include "data/UserDB.h"
#include "engine/Log.h"
#include "net/Platform.h"

CmdUser* CmdUser::instance = nullptr;

CmdUser* CmdUser::getInstance() {
    if (!instance) {
        instance = new CmdUser;
    }
    return instance;
}

void CmdUser::sendLogin() {
    const std::string account = UserDB::getAccountID();
    OutputStream body;
    if (account.empty()) {
        body.writeUTF(Platform::getPlatform());
        send(CREATE, body);
    } else {
        body.writeUTF(account);
        send(LOGIN, body);
    }
}

void CmdUser::sendTheartbeat() {
    total += SystemTime::deltaTime;
    if (total >= HEARTBEAT_SECONDS) {
        OutputStream body;
        body.writeUTF(UserDB::getAccountID());
        send(HEARTBEAT, body);
        total = 0.0;
    }
}

void CmdUser::recv(const int cmd, InputStream& payload) {
    if (cmd == CREATED) {
        const std::string account = payload.readUTF();
        // A cut or empty id is no account: the next menu start asks for one again.
        if (payload.isOverrun() || account.empty()) {
            engine::Log::write("CmdUser", "account reply without an id, ignored");
            return;
        }
        UserDB::saveAccountID(account);
    } else if (cmd == LOGGED_IN) {
        const int seconds = payload.readInt();
        payload.readInt();
        if (payload.isOverrun()) {
            engine::Log::write("CmdUser", "log-in reply cut short, ignored");
            return;
        }
        LifeDB::addOfflineLife(seconds);
    }
}
