/*
 * Builds command URLs from a changeable host and ports; reset() affects only later URLs, since
 * url() returns a finished string.
 */
#include "net/ServerAddress.h"

#include "Settings.h"

std::string ServerAddress::host = settings::kServerHost;
int ServerAddress::adPort = ServerAddress::AD_PORT;
int ServerAddress::userPort = ServerAddress::USER_PORT;

std::string ServerAddress::url(const int port, const char* const path) {
    return "http://" + host + ":" + std::to_string(port) + path;
}

void ServerAddress::reset() {
    host = settings::kServerHost;
    adPort = AD_PORT;
    userPort = USER_PORT;
}
