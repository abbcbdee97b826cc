// Registered with its URL like the other commands, but no screen sends through it, so no reply arrives.
#pragma once

#include "net/CmdBase.h"

class CmdShare : public CmdBase {
public:
    static CmdShare* getInstance();

    void recv(int cmd, InputStream& payload) override;

private:
    CmdShare() = default;
    static CmdShare* instance;
};
