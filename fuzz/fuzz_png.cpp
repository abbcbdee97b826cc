// Decodes hostile bytes as a PNG: the decoder must stay inside them, a picture it returns must hold exactly
// width * height pixels, and a failure must leave the picture empty. Seeds: the PNG test suite's files.
#include <zlib.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/Log.h"
#include "engine/PngDecoder.h"

namespace {

using Bytes = std::vector<unsigned char>;

const size_t kSignatureBytes = 8;

void check(bool ok) {
    if (!ok) {
        std::abort();
    }
}

uint32_t readU32(const unsigned char* bytes) {
    return (uint32_t{bytes[0]} << 24) | (uint32_t{bytes[1]} << 16) | (uint32_t{bytes[2]} << 8) | bytes[3];
}

void putU32(unsigned char* bytes, const uint32_t value) {
    bytes[0] = static_cast<unsigned char>(value >> 24);
    bytes[1] = static_cast<unsigned char>(value >> 16);
    bytes[2] = static_cast<unsigned char>(value >> 8);
    bytes[3] = static_cast<unsigned char>(value);
}

// Rewrites the checksum of every whole chunk, so that a mutation inside a chunk reaches the code behind
// the checksum test instead of stopping at it.
void mendChunkChecksums(Bytes& bytes) {
    size_t at = kSignatureBytes;
    while (bytes.size() - at >= 12) {
        const uint32_t length = readU32(&bytes[at]);
        if (length > bytes.size() - at - 12) {
            return;
        }
        const uLong crc = crc32(crc32(0L, Z_NULL, 0), &bytes[at + 4], static_cast<uInt>(length) + 4);
        putU32(&bytes[at + 8 + length], static_cast<uint32_t>(crc));
        at += 12 + size_t{length};
    }
}

// The vector is exactly as long as the input, so a read past its end is outside the allocation.
void decodeAndCheck(const Bytes& bytes) {
    engine::Image image;
    image.width = 7;
    image.height = 7;
    image.hasAlpha = true;
    image.pixels.assign(7 * 7 * 4, 1);
    if (!engine::PngDecoder::decode(bytes.data(), bytes.size(), image)) {
        check(image.width == 0 && image.height == 0 && !image.hasAlpha && image.pixels.empty());
        return;
    }
    check(image.width > 0 && image.height > 0);
    const size_t expected =
        static_cast<size_t>(image.width) * static_cast<size_t>(image.height) * image.bytesPerPixel();
    check(image.pixels.size() == expected);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // Nearly every input is rejected with a log line; writing them all would cost more than decoding.
    engine::Log::setSink([](const std::string&, const std::string&) {});
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const Bytes bytes(data, data + size);
    decodeAndCheck(bytes);

    if (size < kSignatureBytes) {
        return 0;
    }
    Bytes mended = bytes;
    mendChunkChecksums(mended);
    if (mended != bytes) {
        decodeAndCheck(mended);
    }
    return 0;
}
