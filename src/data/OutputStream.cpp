/*
 * Numbers are split into bytes by one loop that appends them to the end of the buffer, so the
 * output does not depend on the machine's byte order. Strings and raw bytes go in unchanged behind
 * them, and getBuf copies from the front without consuming anything.
 */
#include "data/OutputStream.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr size_t kMaxUTF = 32767;

}  // namespace

// Shifts run from the top byte down: 0x1234 with n = 2 is shifted by 8, then 0, and appends 0x12,
// 0x34. Higher bits are dropped.
void OutputStream::writeBigEndian(unsigned int value, int n) {
    for (int shift = (n - 1) * 8; shift >= 0; shift -= 8) {
        buffer_.push_back(static_cast<char>((value >> shift) & 0xFF));
    }
}

void OutputStream::writeChar(int v) {
    writeBigEndian(static_cast<unsigned int>(v), 1);
}

void OutputStream::writeBool(int v) {
    writeBigEndian(static_cast<unsigned int>(v), 1);
}

void OutputStream::writeShort(int v) {
    writeBigEndian(static_cast<unsigned int>(v), 2);
}

void OutputStream::writeInt(int v) {
    writeBigEndian(static_cast<unsigned int>(v), 4);
}

void OutputStream::writeFloat(float v) {
    unsigned int bits = 0;
    // Copies the bit pattern instead of converting the value: 1.0f goes out as 3F 80 00 00.
    std::memcpy(&bits, &v, sizeof bits);
    writeBigEndian(bits, 4);
}

void OutputStream::writeUTF(const std::string& s) {
    const size_t length = std::min(s.size(), kMaxUTF);
    writeShort(static_cast<int>(length));
    buffer_.insert(buffer_.end(), s.begin(), s.begin() + static_cast<std::ptrdiff_t>(length));
}

void OutputStream::writeBuf(const char* bytes, int n) {
    if (bytes && n > 0) {
        buffer_.insert(buffer_.end(), bytes, bytes + n);
    }
}

void OutputStream::getBuf(char* dst, unsigned n) const {
    const size_t count = std::min(static_cast<size_t>(n), buffer_.size());
    if (count > 0) {
        std::memcpy(dst, buffer_.data(), count);
    }
}
