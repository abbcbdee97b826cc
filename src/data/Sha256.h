// SHA-256 (FIPS 180-4), for the digest of the player's account id that the credits screen shows: the
// server keeps only that digest, so it is what an operator is given to find the account by. The game has
// no cryptographic library of its own (nor does its browser build), and needs this one function alone.
#pragma once

#include <string>

class Sha256 {
public:
    Sha256() = delete;

    // The 32-byte digest of `bytes`.
    static std::string digest(const std::string& bytes);
    // The same as lower-case hex digits.
    static std::string hexDigest(const std::string& bytes);
};
