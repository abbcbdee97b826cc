#include "data/DarkInt.h"

#include <random>

namespace {

struct Keys {
    uint32_t value;
    uint32_t check;
};

// Drawn once per process from the system's entropy, never from the game's seeded generator, whose
// sequence a player could replay. Made on first use so that static DarkInts of any file can use them.
const Keys& keys() {
    static const Keys drawn = [] {
        std::random_device device;
        // An odd value key never leaves a value as it is; a check key with its top bit clear never makes
        // the complement's disguise equal the plain value.
        return Keys{static_cast<uint32_t>(device()) | 1u, static_cast<uint32_t>(device()) & 0x7fffffffu};
    }();
    return drawn;
}

}  // namespace

void DarkInt::set(const int value) {
    const uint32_t plain = static_cast<uint32_t>(value);
    hidden = plain ^ keys().value;
    check = ~plain ^ keys().check;
}

int DarkInt::get() const {
    const uint32_t plain = hidden ^ keys().value;
    // Edited in memory: the two copies disagree. The value then reads as 0, so an edit never gains the
    // player anything, and the next change or load writes a consistent pair again.
    if ((~plain ^ keys().check) != check) {
        return 0;
    }
    return static_cast<int>(plain);
}
