// The transport's one reply listener: hands each reply to the commands whose URL it came back from.
// Made by the host layer at start with the five commands; the commands are not owned.
#pragma once

#include <string>
#include <vector>

#include "net/CmdListener.h"

class CmdBase;

class CmdManager : public CmdListener {
public:
    void add(CmdBase* command);
    // Every command in list order whose URL equals `url` byte for byte; no match drops the reply.
    void recv(const std::string& url, int cmd, InputStream& payload) override;
    // Routed as recv is.
    void refused(const std::string& url, int requestCmd, int status) override;

private:
    std::vector<CmdBase*> commands;
};
