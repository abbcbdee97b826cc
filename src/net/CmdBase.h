// A command of the server: sends its requests to its own URL and interprets the replies that come back
// from it. CmdManager routes each reply here; the concrete commands are singletons.
#pragma once

#include <string>

class InputStream;
class OutputStream;

class CmdBase {
public:
    virtual ~CmdBase() = default;

    void init(const std::string& commandUrl) { url = commandUrl; }
    const std::string& getURL() const { return url; }
    // Queues the request; returns at once.
    void send(int cmd, const OutputStream& body) const;
    // One reply, on the GL thread. The bytes come from outside: every read is bounded by the stream.
    virtual void recv(int cmd, InputStream& payload) = 0;
    // A request of command `requestCmd` that the server answered with an HTTP error and no package.
    virtual void refused(int /*requestCmd*/, int /*status*/) {}

protected:
    std::string url;
};
