// Decodes hostile bytes as OPD images. Each input is decoded twice: as a whole file, where the decoder must
// stay inside the bytes and its own buffers and any image it returns must be whole (width * height * 4
// bytes of pixels, or none for a type without a decoder); and as a header followed by rows that are
// compressed here, so that mutations reach the filters instead of breaking the zlib stream. Those rows are
// also decoded by a plain, byte-by-byte reading of the format, which the fast decoder must match exactly.
#include <zlib.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "engine/Log.h"
#include "graphics/OpdImage.h"
#include "graphics/OpdWriter.h"
#include "graphics/OpenOpd.h"
#include "graphics/PngFilter.h"

namespace {

using Bytes = std::vector<unsigned char>;

constexpr size_t kHeaderBytes = 14;
// The byte-by-byte decoding is slow; larger images are left to the first pass.
constexpr int64_t kMaxComparedPixels = 1 << 16;
// The decoder's memory follows the declared size, since an image of that size comes back even when its
// data is short: a header of 16384 x 16384 asks for a gigabyte. Larger declared sizes than this are not
// decoded, to stay within the fuzzer's memory limit; the sizes the decoder refuses still are.
constexpr int64_t kMaxDecodedPixels = 1 << 22;

void check(bool ok) {
    if (!ok) {
        std::abort();
    }
}

int bigEndian32(const unsigned char* bytes) {
    return static_cast<int>((uint32_t{bytes[0]} << 24) | (uint32_t{bytes[1]} << 16) |
                            (uint32_t{bytes[2]} << 8) | bytes[3]);
}

bool refusedSize(const int width, const int height) {
    return width <= 0 || height <= 0 || width > OpenOpd::MAX_SIDE || height > OpenOpd::MAX_SIDE;
}

// Whether the rows of a decodable type need more bytes than the file's data block could ever inflate to.
bool unbelievable(const int width, const int height, const int type, const Bytes& palette,
                  const Bytes& file) {
    const int n = type == OpenOpd::TYPE_INDEX  ? 1
                  : type == OpenOpd::TYPE_RGB  ? 3
                  : type == OpenOpd::TYPE_RGBA ? 4
                                               : 0;
    if (n == 0 || refusedSize(width, height)) {
        return false;
    }
    // Magic, sizes, depth and type; the palette block for type 3; the data block's length.
    const size_t before = 14 + (type == OpenOpd::TYPE_INDEX ? 4 + palette.size() : 0) + 4;
    const size_t data = file.size() > before ? file.size() - before : 0;
    const size_t rows = (static_cast<size_t>(width) * n + 1) * static_cast<size_t>(height);
    return rows > OpenOpd::ALWAYS_BELIEVABLE + OpenOpd::MAX_INFLATE_RATIO * data;
}

// Whether the width and height at bytes 4..11 make an image the decoder would allocate in full, of more
// than `pixels` pixels.
bool declaresMoreThan(const Bytes& input, const int64_t pixels) {
    if (input.size() < 12) {
        return false;
    }
    const int width = bigEndian32(&input[4]);
    const int height = bigEndian32(&input[8]);
    return !refusedSize(width, height) && int64_t{width} * height > pixels;
}

std::unique_ptr<OpdImage> decode(const Bytes& file) {
    return std::unique_ptr<OpdImage>(OpenOpd::decode(file.data(), static_cast<int>(file.size())));
}

// Checks what every decoded image must be, and returns its pixels (empty when it has none).
Bytes checkedPixels(const OpdImage& image) {
    check(image.getWidth() == OpenOpd::width && image.getHeight() == OpenOpd::height);
    check(image.getWidth() >= 1 && image.getWidth() <= OpenOpd::MAX_SIDE);
    check(image.getHeight() >= 1 && image.getHeight() <= OpenOpd::MAX_SIDE);
    const int type = OpenOpd::imageType;
    const bool decodable =
        type == OpenOpd::TYPE_RGB || type == OpenOpd::TYPE_INDEX || type == OpenOpd::TYPE_RGBA;
    if (image.getPixels() == nullptr) {
        check(!decodable && image.getByteCount() == 0);
        return Bytes();
    }
    check(decodable);
    check(int64_t{image.getByteCount()} == int64_t{image.getWidth()} * image.getHeight() * 4);
    // Reading every byte lets the sanitizer see that the buffer really is that long.
    const Bytes pixels(image.getPixels(), image.getPixels() + image.getByteCount());
    for (size_t i = 3; type == OpenOpd::TYPE_RGB && i < pixels.size(); i += 4) {
        check(pixels[i] == 255);
    }
    return pixels;
}

// The format read the slow way: rows padded with zeros (or cut) to their expected length, each byte
// reconstructed from its neighbours exactly as they are defined.
Bytes plainDecode(const int width, const int height, const int type, const Bytes& palette, Bytes rows) {
    const int n = type == OpenOpd::TYPE_INDEX ? 1 : type == OpenOpd::TYPE_RGB ? 3 : 4;
    const size_t stride = static_cast<size_t>(width) * n + 1;
    rows.resize(stride * height);
    Bytes rgba;
    for (int r = 0; r < height; ++r) {
        unsigned char* const row = &rows[stride * r];
        const int filter = type == OpenOpd::TYPE_INDEX ? PngFilter::NONE : row[0];
        for (int p = 1; p < static_cast<int>(stride); ++p) {
            const int c = (p - 1) / n;
            const int a = c > 0 ? row[p - n] : 0;
            const int b = r > 0 ? row[p - static_cast<int>(stride)] : 0;
            const int d = r > 0 && c > 0 ? row[p - static_cast<int>(stride) - n] : 0;
            const int predicted = filter == PngFilter::SUB       ? a
                                  : filter == PngFilter::UP      ? b
                                  : filter == PngFilter::AVERAGE ? (a + b) / 2
                                  : filter == PngFilter::PAETH   ? PngFilter::paeth(a, b, d)
                                                                 : 0;
            row[p] = static_cast<unsigned char>(row[p] + predicted);
        }
        for (int x = 0; x < width; ++x) {
            const unsigned char* const sample = row + 1 + x * n;
            if (type == OpenOpd::TYPE_INDEX) {
                const size_t entry = size_t{sample[0]} * 4;
                const bool known = entry + 4 <= palette.size();
                for (int k = 0; k < 4; ++k) {
                    rgba.push_back(known ? palette[entry + k] : 0);
                }
            } else {
                rgba.insert(rgba.end(), sample, sample + 3);
                rgba.push_back(n == 4 ? sample[3] : 255);
            }
        }
    }
    return rgba;
}

// The input as a header (magic unread), then for type 3 a count of palette entries and the entries, then
// the rows as they would come out of the inflater.
void decodeRows(const Bytes& input) {
    if (input.size() < kHeaderBytes) {
        return;
    }
    const int width = bigEndian32(&input[4]);
    const int height = bigEndian32(&input[8]);
    const int type = input[13];
    size_t at = kHeaderBytes;
    Bytes palette;
    if (type == OpenOpd::TYPE_INDEX && at < input.size()) {
        const size_t entries = input[at++];
        const size_t bytes = std::min(entries * 4, input.size() - at);
        palette.assign(input.begin() + static_cast<std::ptrdiff_t>(at),
                       input.begin() + static_cast<std::ptrdiff_t>(at + bytes));
        at += bytes;
    }
    const Bytes rows(input.begin() + static_cast<std::ptrdiff_t>(at), input.end());
    if (declaresMoreThan(input, kMaxComparedPixels)) {
        return;
    }
    const Bytes file = OpdWriter::fromFilteredRows(width, height, type, palette, rows);
    const bool refused = refusedSize(width, height) || unbelievable(width, height, type, palette, file);
    const std::unique_ptr<OpdImage> image = decode(file);
    check(refused == (image == nullptr));
    if (!image) {
        return;
    }
    const Bytes pixels = checkedPixels(*image);
    if (!pixels.empty()) {
        check(pixels == plainDecode(width, height, type, palette, rows));
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // Nearly every input is damaged and logged; writing those lines would cost more than decoding.
    engine::Log::setSink([](const std::string&, const std::string&) {});
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (size_t{1} << 24)) {
        return 0;
    }
    const Bytes input(data, data + size);
    if (!declaresMoreThan(input, kMaxDecodedPixels)) {
        const std::unique_ptr<OpdImage> image = decode(input);
        if (image) {
            checkedPixels(*image);
        }
    }
    decodeRows(input);
    return 0;
}
