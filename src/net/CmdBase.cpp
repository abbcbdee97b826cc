/*
 * Queues a command's request under the URL that init stored.
 */
#include "net/CmdBase.h"

#include "net/HttpManager.h"

void CmdBase::send(const int cmd, const OutputStream& body) const {
    HttpManager::send(url, cmd, body);
}
