// One package of the command server's wire: a command number and its payload. A request waits in the send
// queue until it is delivered; a reply waits in the reply queue until the frame hands it over.
#pragma once

#include <cstdint>
#include <string>

class PKG {
public:
    // Copies `len` bytes (none when len <= 0 or bytes is null).
    PKG(std::string url, int32_t cmd, const char* bytes, int len);
    ~PKG();
    PKG(const PKG&) = delete;
    PKG& operator=(const PKG&) = delete;

    // Where the request goes; on a reply, the URL of the request that brought it.
    std::string url;
    int32_t cmd = 0;
    // Owned, freed with the package.
    char* data = nullptr;
    int len = 0;
    // On a reply that brought no package but an HTTP error: its status, and cmd is the request's. 0 on
    // every other package.
    int refusal = 0;
};
