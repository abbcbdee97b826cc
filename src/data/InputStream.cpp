/*
 * Collects bytes in one buffer and decodes them from a single moving position. The fixed-size
 * reads go through takeBigEndian and take, which pads missing bytes with zeros, while text and
 * block reads refuse a length that does not fit and jump to the end. Either way overrun_ is set
 * and nothing here clears it, so a caller can read several fields and check once.
 */
#include "data/InputStream.h"

#include <algorithm>
#include <climits>
#include <cstring>

#include "engine/FileUtils.h"
#include "engine/Log.h"

namespace {

constexpr const char* kTag = "InputStream";

}  // namespace

void InputStream::open(const char* name) {
    const std::string fullPath = engine::FileUtils::fullPathForFilename(name ? name : "");
    const std::vector<unsigned char> data = engine::FileUtils::getFileData(fullPath, "rb");
    if (data.empty() || !append(data.data(), data.size())) {
        engine::Log::write(kTag, "open file error !：：%s", fullPath.c_str());
    }
}

void InputStream::open(const char* bytes, int count) {
    if (bytes && count > 0) {
        append(reinterpret_cast<const unsigned char*>(bytes), static_cast<size_t>(count));
    }
}

// The position is left alone, so bytes added after some reads continue the same sequence; a
// refused block changes nothing.
bool InputStream::append(const unsigned char* bytes, size_t count) {
    // Positions and sizes are ints throughout the game's formats.
    if (count > static_cast<size_t>(INT_MAX) - buffer_.size()) {
        return false;
    }
    buffer_.insert(buffer_.end(), bytes, bytes + count);
    return true;
}

void InputStream::take(unsigned char* dst, int n) {
    if (n <= 0) {
        return;
    }
    const int got = std::min(n, available());
    if (got < n) {
        overrun_ = true;
    }
    // An empty vector may return a null data(), which memcpy must not be given even for zero
    // bytes.
    if (got > 0) {
        std::memcpy(dst, buffer_.data() + position_, static_cast<size_t>(got));
    }
    std::memset(dst + got, 0, static_cast<size_t>(n - got));
    position_ += got;
}

unsigned int InputStream::takeBigEndian(int n) {
    // Holds four bytes, so n must not exceed 4. With only the bytes 12 34 left, readInt gets 12 34
    // 00 00, which is 0x12340000.
    unsigned char bytes[4] = {};
    take(bytes, n);
    unsigned int value = 0;
    for (int i = 0; i < n; ++i) {
        value = (value << 8) | bytes[i];
    }
    return value;
}

unsigned char InputStream::readChar() {
    return static_cast<unsigned char>(takeBigEndian(1));
}

bool InputStream::readBool() {
    return takeBigEndian(1) != 0;
}

int InputStream::readShort() {
    // The cast to short restores the sign: bytes FF FE make 65534, returned as -2.
    return static_cast<short>(takeBigEndian(2));
}

int InputStream::readInt() {
    return static_cast<int>(takeBigEndian(4));
}

float InputStream::readFloat() {
    const unsigned int bits = takeBigEndian(4);
    float value = 0.0f;
    // Copies the bit pattern unchanged: 0x3F800000 becomes 1.0.
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

std::string InputStream::readUTF() {
    const int length = readShort();
    if (length < 0 || length > available()) {
        position_ = getSize();
        overrun_ = true;
        return std::string();
    }
    if (length == 0) {
        return std::string();
    }
    std::string text(reinterpret_cast<const char*>(buffer_.data()) + position_, static_cast<size_t>(length));
    position_ += length;
    return text;
}

char* InputStream::readBuf(int n) {
    const unsigned char* const source = readInPlace(n);
    if (!source) {
        return nullptr;
    }
    // For n of 0 this is still a non-null array that the caller has to delete[].
    char* block = new char[n];
    if (n > 0) {
        std::memcpy(block, source, static_cast<size_t>(n));
    }
    return block;
}

const unsigned char* InputStream::readInPlace(int n) {
    if (n < 0 || n > available()) {
        position_ = getSize();
        overrun_ = true;
        return nullptr;
    }
    // An empty vector may have no storage at all, yet an empty block is still a block, not a failure.
    static const unsigned char kNothing = 0;
    const unsigned char* const block = buffer_.empty() ? &kNothing : buffer_.data() + position_;
    position_ += n;
    return block;
}
