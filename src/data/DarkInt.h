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
    DarkInt& operator+=(int n) {
        set(get() + n);
        return *this;
    }
    // The plain sum; the value itself is unchanged.
    int operator+(int n) const { return get() + n; }
    bool operator>=(int n) const { return get() >= n; }
    int get() const;

private:
    void set(int value);

    uint32_t hidden = 0;
    uint32_t check = 0;
};
