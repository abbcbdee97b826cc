/*
 * Creates the command on first use and ignores its replies.
 */
#include "net/CmdRate.h"

CmdRate* CmdRate::instance = nullptr;

CmdRate* CmdRate::getInstance() {
    if (!instance) {
        instance = new CmdRate;
    }
    return instance;
}

void CmdRate::recv(int, InputStream&) {}
