// The receiver of every reply from the command server, called on the GL thread one reply per frame.
// CmdManager is the game's one listener; it routes a reply by the URL of the request that brought it.
#pragma once

#include <string>

class InputStream;

class CmdListener {
public:
    virtual ~CmdListener() = default;
    virtual void recv(const std::string& url, int cmd, InputStream& payload) = 0;
    // A request to `url` with command `requestCmd` that the server answered with an HTTP error status and
    // no package, in the same order as the replies.
    virtual void refused(const std::string& /*url*/, int /*requestCmd*/, int /*status*/) {}
};
