// An integer that is never held in memory as its plain value, for the values a player might edit in
// memory (gems, lives, the high score). Records store the plain value.
#pragma once

#include <cstdint>

class DarkInt {
public:
    DarkInt() : DarkInt(0) {}
    DarkInt(int value) { set(value); }  // NOLINT: reads as the int it stands for
    DarkInt& operator=(int value) {
        set(value);
        return *this;
    }
    // Sums wrap around as 32-bit two's complement instead of overflowing; the owners clamp what they store.
    DarkInt& operator+=(int n) {
        set(wrapped(get(), n));
        return *this;
    }
    // The plain sum; the value itself is unchanged.
    int operator+(int n) const { return wrapped(get(), n); }
    bool operator>=(int n) const { return get() >= n; }
    int get() const;

private:
    static int wrapped(const int a, const int b) {
        return static_cast<int>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
    }
    void set(int value);

    uint32_t hidden = 0;
    uint32_t check = 0;
};
