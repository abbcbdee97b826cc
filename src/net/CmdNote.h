// New daily notes: asked for once during the boot with the highest id in the note store; the reply's
// notes join the store.
#pragma once

#include "net/CmdBase.h"

class CmdNote : public CmdBase {
public:
    static CmdNote* getInstance();

    void sendNote();
    void recv(int cmd, InputStream& payload) override;

    static constexpr int ASK = 1;
    static constexpr int NOTES = 101;
    // The store keeps fewer than this many, so a reply never needs more; the server sends at most as many.
    static constexpr int MAX_PER_REPLY = 20;

private:
    CmdNote() = default;
    static CmdNote* instance;
};
