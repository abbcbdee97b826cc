/*
 * Creates the command on first use and ignores its replies.
 */
#include "net/CmdShare.h"

CmdShare* CmdShare::instance = nullptr;

CmdShare* CmdShare::getInstance() {
    if (!instance) {
        instance = new CmdShare;
    }
    return instance;
}

void CmdShare::recv(int, InputStream&) {}
