// What the requests say about this copy of the game: the store it came from and its name on the server.
#pragma once

#include <string>

class Platform {
public:
    Platform() = delete;

    static std::string getPlatform() { return "google_play"; }
    static std::string getGameName() { return "quarvel"; }
};
