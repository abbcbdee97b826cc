/*
 * Matches replies and refusals to commands by URL; add drops null, so both loops dereference
 * unchecked.
 */
#include "net/CmdManager.h"

#include "data/InputStream.h"
#include "net/CmdBase.h"

void CmdManager::add(CmdBase* const command) {
    if (command) {
        commands.push_back(command);
    }
}

void CmdManager::recv(const std::string& url, const int cmd, InputStream& payload) {
    for (CmdBase* const command : commands) {
        if (command->getURL() == url) {
            // A second match gets the same stream, at the position the first left it.
            command->recv(cmd, payload);
        }
    }
}

void CmdManager::refused(const std::string& url, const int requestCmd, const int status) {
    // Calling add from within a handler could invalidate this loop's iterators.
    for (CmdBase* const command : commands) {
        if (command->getURL() == url) {
            command->refused(requestCmd, status);
        }
    }
}
