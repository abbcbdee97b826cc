// The receiver of every reply from the command server, called on the GL thread one reply per frame.
// CmdManager is the game's one listener; it routes a reply by the URL of the request that brought it.
#pragma once

#include <string>

class InputStream;

class CmdListener {
public:
    virtual ~CmdListener() = default;
    virtual void recv(const std::string& url, int cmd, InputStream& payload) = 0;
};
