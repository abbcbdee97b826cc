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
    // Until a CREATED reply has saved an id, each call asks for a new account.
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
        // A cut id, or one of another shape than the server's, is no account: the server would refuse it
        // at every start. The next menu start asks for one again.
        if (payload.isOverrun() || !UserDB::isAccountID(account)) {
            engine::Log::write("CmdUser", "account reply without a well-formed id (%zu bytes), ignored",
                               account.size());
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

void CmdUser::refused(const int requestCmd, const int status) {
    // Replies come back in the order of the requests, so this is the answer to a log-in with the id still
    // stored: no creation can have been sent while an id was stored.
    if (requestCmd != LOGIN || status != NO_SUCH_ACCOUNT || UserDB::getAccountID().empty()) {
        return;
    }
    engine::Log::write("CmdUser",
                       "the server knows no such account; a new one is asked for at the next menu");
    UserDB::saveAccountID(std::string());
}
