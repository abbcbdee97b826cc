// The ad settings the server tunes: asked for on the first start and then every fourth start; the reply
// replaces the unit ids and placement intervals of the ad record.
#pragma once

#include "net/CmdBase.h"

class CmdAd : public CmdBase {
public:
    static CmdAd* getInstance();

    void sendRefreshAd();
    void recv(int cmd, InputStream& payload) override;

    static constexpr int REFRESH = 1;
    static constexpr int SETTINGS = 101;
    // Starts between two requests, counted in the ad record.
    static constexpr int STARTS_BETWEEN = 3;

private:
    CmdAd() = default;
    static CmdAd* instance;
};
