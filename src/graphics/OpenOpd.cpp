#include "graphics/OpenOpd.h"

#include <climits>
#include <cstdint>
#include <cstring>
#include <new>
#include <utility>

#include "data/InputStream.h"
#include "engine/Inflate.h"
#include "engine/Log.h"
#include "graphics/OpdImage.h"
#include "graphics/PngFilter.h"

namespace {

using Byte = unsigned char;
using Pixels = std::unique_ptr<Byte[]>;

constexpr const char* kTag = "opd";

static_assert(int64_t{OpenOpd::MAX_SIDE} * OpenOpd::MAX_SIDE * 4 <= INT_MAX,
              "the byte count of the largest image must fit an int");

// A length-prefixed block of the file (the palette, the pixel data), left where it lies in the stream.
struct Block {
    const Byte* bytes = nullptr;
    int size = 0;
};

// A 4-byte big-endian length, then that many bytes. A block whose length (or the length itself) runs past
// the end of the file is taken as empty, and so is everything after it.
Block readBlock(InputStream& in, const char* what, const char* name) {
    const int length = in.readInt();
    const Byte* const bytes = in.readInPlace(length);
    if (bytes == nullptr || in.isOverrun()) {
        engine::Log::write(kTag, "%s: the %s block of %d bytes runs past the end of the file", name, what,
                           length);
        return Block{};
    }
    return Block{bytes, length};
}

bool believable(const Block& data, const size_t inflatedBytes, const char* name) {
    if (inflatedBytes <=
        OpenOpd::ALWAYS_BELIEVABLE + OpenOpd::MAX_INFLATE_RATIO * static_cast<size_t>(data.size)) {
        return true;
    }
    engine::Log::write(kTag, "%s: %d bytes of data cannot hold %zu bytes of rows", name, data.size,
                       inflatedBytes);
    return false;
}

Pixels allocate(const size_t bytes, const char* name) {
    Pixels buffer(new (std::nothrow) Byte[bytes]);
    if (!buffer) {
        engine::Log::write(kTag, "%s: no memory for %zu bytes of pixels", name, bytes);
    }
    return buffer;
}

// The inflated pixel data: `height` rows of a filter byte and `rowBytes` bytes each.
struct Rows {
    Byte* bytes = nullptr;
    size_t rowBytes = 0;
    int height = 0;

    size_t stride() const { return rowBytes + 1; }
    size_t size() const { return stride() * static_cast<size_t>(height); }
    Byte* row(const int r) const { return bytes + stride() * static_cast<size_t>(r); }
};

// Inflates the data block into `rows` in one call and returns how many rows it reached. Data that ends
// early or does not inflate is logged and still gives the rows it reached; the last of them is zeroed past
// the end of the data. The rows after it are all zeros with filter 0, so each decoder fills them with one
// colour instead of reading a buffer that a damaged header may have made huge.
int inflateRows(const Block& data, const Rows& rows, const char* name) {
    const engine::InflateResult inflated =
        engine::inflateZlib(data.bytes, static_cast<size_t>(data.size), rows.bytes, rows.size());
    const size_t produced = inflated.produced;
    if (!inflated.complete) {
        engine::Log::write(kTag, "%s: the pixel data does not inflate (%s); %zu of %zu bytes came out", name,
                           inflated.problem, produced, rows.size());
    } else if (produced < rows.size()) {
        engine::Log::write(kTag, "%s: the pixel data is short: %zu of %zu bytes", name, produced,
                           rows.size());
    }
    const size_t reached = (produced + rows.stride() - 1) / rows.stride();
    std::memset(rows.bytes + produced, 0, reached * rows.stride() - produced);
    return static_cast<int>(reached);
}

void fill(Byte* out, const size_t pixels, const Byte rgba[4]) {
    for (size_t i = 0; i < pixels; ++i) {
        std::memcpy(out + 4 * i, rgba, 4);
    }
}

void expandRgb(const Byte* rgb, Byte* rgba, const int width) {
    for (int x = 0; x < width; ++x) {
        rgba[0] = rgb[0];
        rgba[1] = rgb[1];
        rgba[2] = rgb[2];
        rgba[3] = 255;
        rgb += 3;
        rgba += 4;
    }
}

}  // namespace

int OpenOpd::width = 0;
int OpenOpd::height = 0;
int OpenOpd::bitDepth = 0;
int OpenOpd::imageType = 0;

OpdImage* OpenOpd::load(const char* path) {
    InputStream in;
    in.open(path);
    // A missing or empty file has been logged by the stream already.
    if (in.getSize() == 0) {
        return nullptr;
    }
    return decode(in, path ? path : "");
}

OpdImage* OpenOpd::decode(const unsigned char* data, const int size) {
    InputStream in;
    in.open(reinterpret_cast<const char*>(data), size);
    return decode(in, "OPD in memory");
}

OpdImage* OpenOpd::decode(InputStream& in, const char* name) {
    width = 0;
    height = 0;
    bitDepth = 0;
    imageType = 0;
    Byte magic[4] = {};
    for (Byte& byte : magic) {
        byte = in.readChar();
    }
    if (std::memcmp(magic, MAGIC, sizeof magic) != 0) {
        engine::Log::write(kTag, "%s: not an OPD image", name);
        return nullptr;
    }
    width = in.readInt();
    height = in.readInt();
    bitDepth = in.readChar();
    imageType = in.readChar();
    if (width <= 0 || height <= 0 || width > MAX_SIDE || height > MAX_SIDE) {
        engine::Log::write(kTag, "%s: refused image size %d x %d", name, width, height);
        return nullptr;
    }

    Pixels pixels;
    switch (imageType) {
        case TYPE_INDEX:
            pixels = loadIndexColor(in, name);
            break;
        case TYPE_RGBA:
            pixels = loadTrueColor_32(in, name);
            break;
        case TYPE_RGB:
            pixels = loadTrueColor_16(in, name);
            break;
        default:
            engine::Log::write(kTag, "%s: image type %d has no pixels", name, imageType);
            return new OpdImage(nullptr, 0, width, height);
    }
    if (!pixels) {
        return nullptr;
    }
    return new OpdImage(std::move(pixels), width * height * 4, width, height);
}

std::unique_ptr<unsigned char[]> OpenOpd::loadIndexColor(InputStream& in, const char* name) {
    // Indices at or past the end of the palette give transparent black.
    uint32_t palette[256] = {};
    const Block entries = readBlock(in, "palette", name);
    const int count = entries.size / 4 < 256 ? entries.size / 4 : 256;
    if (count > 0) {
        std::memcpy(palette, entries.bytes, static_cast<size_t>(count) * 4);
    }

    const Block data = readBlock(in, "data", name);
    if (!believable(data, static_cast<size_t>(width + 1) * height, name)) {
        return nullptr;
    }
    const Pixels inflated = allocate(static_cast<size_t>(width + 1) * height, name);
    Pixels pixels = allocate(static_cast<size_t>(width) * height * 4, name);
    if (!inflated || !pixels) {
        return nullptr;
    }
    const Rows rows{inflated.get(), static_cast<size_t>(width), height};
    const int reached = inflateRows(data, rows, name);
    const size_t outBytes = static_cast<size_t>(width) * 4;
    for (int r = 0; r < reached; ++r) {
        // Index rows are stored unfiltered: the filter byte is skipped unread.
        const Byte* const indices = rows.row(r) + 1;
        Byte* const out = pixels.get() + outBytes * r;
        for (int x = 0; x < width; ++x) {
            std::memcpy(out + 4 * x, &palette[indices[x]], 4);
        }
    }
    fill(pixels.get() + outBytes * reached, static_cast<size_t>(width) * (height - reached),
         reinterpret_cast<const Byte*>(&palette[0]));
    return pixels;
}

std::unique_ptr<unsigned char[]> OpenOpd::loadTrueColor_32(InputStream& in, const char* name) {
    const Block data = readBlock(in, "data", name);
    const size_t rowBytes = static_cast<size_t>(width) * 4;
    if (!believable(data, (rowBytes + 1) * height, name)) {
        return nullptr;
    }
    Pixels pixels = allocate((rowBytes + 1) * height, name);
    if (!pixels) {
        return nullptr;
    }
    const Rows rows{pixels.get(), rowBytes, height};
    const int reached = inflateRows(data, rows, name);
    // Each row is reconstructed r + 1 bytes left of where it was inflated, over its own filter byte and
    // over the filtered bytes of the rows above, which are already done with: the picture takes shape in
    // the buffer the data was inflated into, with no second buffer and no copy.
    for (int r = 0; r < reached; ++r) {
        const Byte* const filtered = rows.row(r);
        Byte* const out = pixels.get() + rowBytes * r;
        PngFilter::reconstruct(filtered[0], filtered + 1, out, r > 0 ? out - rowBytes : nullptr,
                               static_cast<int>(rowBytes), 4);
    }
    std::memset(pixels.get() + rowBytes * reached, 0, rowBytes * (height - reached));
    return pixels;
}

std::unique_ptr<unsigned char[]> OpenOpd::loadTrueColor_16(InputStream& in, const char* name) {
    const Block data = readBlock(in, "data", name);
    const size_t rowBytes = static_cast<size_t>(width) * 3;
    if (!believable(data, (rowBytes + 1) * height, name)) {
        return nullptr;
    }
    const Pixels inflated = allocate((rowBytes + 1) * height, name);
    Pixels pixels = allocate(static_cast<size_t>(width) * height * 4, name);
    if (!inflated || !pixels) {
        return nullptr;
    }
    const Rows rows{inflated.get(), rowBytes, height};
    const int reached = inflateRows(data, rows, name);
    const size_t outBytes = static_cast<size_t>(width) * 4;
    for (int r = 0; r < reached; ++r) {
        // Reconstructed in place, since the next row reads this one, then widened while it is still in
        // the cache.
        Byte* const row = rows.row(r) + 1;
        PngFilter::reconstruct(row[-1], row, row, r > 0 ? row - rows.stride() : nullptr,
                               static_cast<int>(rowBytes), 3);
        expandRgb(row, pixels.get() + outBytes * r, width);
    }
    const Byte opaqueBlack[4] = {0, 0, 0, 255};
    fill(pixels.get() + outBytes * reached, static_cast<size_t>(width) * (height - reached), opaqueBlack);
    return pixels;
}
