#include "graphics/WString.h"

#include <utility>

WString::WString(std::string bytes) : bytes_(std::move(bytes)) {
    decode();
}

int WString::charAt(int i) const {
    if (i < 0 || i >= size()) {
        return 0;
    }
    return codes_[static_cast<size_t>(i)];
}

void WString::clear() {
    codes_.clear();
    bytes_.clear();
    cursor_ = 0;
}

namespace {

// How many bytes a code packs: its significant bytes, at least one. A code made by decoding starts with a
// byte of 0x80 or more whenever it packs more than one, so this gives back the bytes it was read from.
size_t lengthOf(const int code) {
    const unsigned int value = static_cast<unsigned int>(code);
    return value > 0xFFFFFFu ? 4 : value > 0xFFFFu ? 3 : value > 0xFFu ? 2 : 1;
}

}  // namespace

void WString::append(int code) {
    codes_.push_back(code);
    const unsigned int value = static_cast<unsigned int>(code);
    for (size_t k = lengthOf(code); k > 0; --k) {
        bytes_.push_back(static_cast<char>((value >> (8 * (k - 1))) & 0xFFu));
    }
}

void WString::erase(int i) {
    if (i < 0 || i >= size()) {
        return;
    }
    size_t at = 0;
    for (int k = 0; k < i; ++k) {
        at += lengthOf(codes_[static_cast<size_t>(k)]);
    }
    if (at < bytes_.size()) {
        bytes_.erase(at, lengthOf(codes_[static_cast<size_t>(i)]));
    }
    codes_.erase(codes_.begin() + i);
}

unsigned char WString::take() {
    if (cursor_ >= bytes_.size()) {
        return '0';
    }
    return static_cast<unsigned char>(bytes_[cursor_++]);
}

void WString::decode() {
    codes_.clear();
    cursor_ = 0;
    while (cursor_ < bytes_.size()) {
        // The look-ahead counts missing bytes as 0, so a cut sequence never matches a longer form.
        unsigned int head = 0;
        for (size_t k = 0; k < 4; ++k) {
            const size_t at = cursor_ + k;
            head = (head << 8) | (at < bytes_.size() ? static_cast<unsigned char>(bytes_[at]) : 0u);
        }
        // Two is also the fallback for a lead byte of 0x80 or more that fits no longer form.
        int length = 2;
        if ((head & 0xF8C0C0C0u) == 0xF0808080u) {
            length = 4;
        } else if ((head & 0xF0C0C000u) == 0xE0808000u) {
            length = 3;
        } else if ((head >> 24) < 0x80u) {
            length = 1;
        }
        // Bytes C3 A9 give 0xC3A9; a lone C3 at the end gives 0xC330, since take pads with '0'.
        unsigned int code = 0;
        for (int k = 0; k < length; ++k) {
            code = (code << 8) | take();
        }
        codes_.push_back(static_cast<int>(code));
    }
}
