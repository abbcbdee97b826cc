// The player's account on the server: created on the first menu start, logged in on every later one, and
// kept alive by a heartbeat every 300 s of frame time. Its replies store the account id and offline lives.
#pragma once

#include "net/CmdBase.h"

class CmdUser : public CmdBase {
public:
    static CmdUser* getInstance();

    void sendLogin();
    // Once per frame: counts the frame's time and sends a heartbeat when 300 s have gathered.
    void sendTheartbeat();
    void recv(int cmd, InputStream& payload) override;
    // A log-in answered 404: the server no longer knows the account, so the id is forgotten and the next
    // menu start asks for a new one.
    void refused(int requestCmd, int status) override;

    static constexpr int CREATE = 1;
    static constexpr int LOGIN = 2;
    static constexpr int HEARTBEAT = 3;
    static constexpr int CREATED = 101;
    static constexpr int LOGGED_IN = 102;
    static constexpr float HEARTBEAT_SECONDS = 300.0f;
    // The status of a log-in with an id the server does not know.
    static constexpr int NO_SUCH_ACCOUNT = 404;

    // Frame time since the last heartbeat; a double, so that 300 s of frames add up to 300 s.
    double total = 0.0;

private:
    CmdUser() = default;
    static CmdUser* instance;
};
