// Registered with its URL like the other commands, but no screen sends through it, so no reply arrives.
#pragma once

#include "net/CmdBase.h"

class CmdRate : public CmdBase {
public:
    static CmdRate* getInstance();

    void recv(int cmd, InputStream& payload) override;

private:
    CmdRate() = default;
    static CmdRate* instance;
};
