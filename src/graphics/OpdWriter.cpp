/*
 * Turns RGBA pixels into the bytes of an OPD file. One pass over the picture gathers its colours
 * and its opacity, and these decide between palette, RGB and RGBA rows. The rows then go to
 * fromFilteredRows, which deflates them and puts the header, and for type 3 the palette, in front.
 * An empty result means failure throughout, and writeFile relies on that before it opens its file.
 */
#include "graphics/OpdWriter.h"

#include <zlib.h>

#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unordered_map>

#include "data/OutputStream.h"
#include "engine/Log.h"
#include "graphics/OpenOpd.h"
#include "graphics/PngFilter.h"

namespace {

using Bytes = std::vector<unsigned char>;

constexpr const char* kTag = "opd";
constexpr int kBitDepth = 8;
constexpr size_t kMaxPaletteEntries = 256;

// The distinct colours of a picture in order of first appearance, each pixel's index among them, and
// whether every pixel is opaque. Counting stops once there are too many colours for a palette.
struct Colours {
    std::vector<uint32_t> palette;
    // Complete only while fitPalette() holds: pixels from the first colour too many onwards keep
    // index 0.
    Bytes indices;
    bool opaque = true;

    bool fitPalette() const { return palette.size() <= kMaxPaletteEntries; }
};

Colours colours(const unsigned char* rgba, const size_t pixels) {
    Colours found;
    found.indices.resize(pixels);
    std::unordered_map<uint32_t, unsigned char> indexOf;
    for (size_t i = 0; i < pixels; ++i) {
        const unsigned char* const pixel = rgba + 4 * i;
        // Checked before the early continue, because the choice between RGB and RGBA needs the
        // answer for the whole picture even after the palette has been given up.
        found.opaque = found.opaque && pixel[3] == 255;
        if (!found.fitPalette()) {
            continue;
        }
        uint32_t colour = 0;
        // Copied bytewise, so that paletteBytes gives back R, G, B, A in that order whatever the
        // machine's byte order.
        std::memcpy(&colour, pixel, 4);
        const auto known = indexOf.find(colour);
        if (known != indexOf.end()) {
            found.indices[i] = known->second;
            continue;
        }
        // The 256th colour gets index 255, the last that fits a byte. The 257th is only pushed
        // onto the palette, which takes its size to 257 and makes fitPalette() false.
        if (found.palette.size() < kMaxPaletteEntries) {
            indexOf.emplace(colour, static_cast<unsigned char>(found.palette.size()));
            found.indices[i] = static_cast<unsigned char>(found.palette.size());
        }
        found.palette.push_back(colour);
    }
    return found;
}

// A byte of 255 counts as -1 and costs 1, while 128 costs 128. The widest RGBA row, 65536 bytes,
// costs at most 8388608, well within an int.
int residualCost(const Bytes& filtered) {
    int cost = 0;
    for (const unsigned char byte : filtered) {
        cost += std::abs(static_cast<int>(static_cast<signed char>(byte)));
    }
    return cost;
}

// Filters every row with each of the five filters and keeps the one whose bytes, taken as signed, have the
// smallest sum of magnitudes (the first such on a tie): small residuals compress best.
Bytes filterRows(const unsigned char* samples, const int width, const int height, const int bpp) {
    const size_t rowBytes = static_cast<size_t>(width) * bpp;
    Bytes rows((rowBytes + 1) * height);
    Bytes candidate(rowBytes);
    for (int r = 0; r < height; ++r) {
        const unsigned char* const row = samples + rowBytes * r;
        // Points at the unfiltered samples of the row above, since the decoder predicts from rows
        // it has already reconstructed.
        const unsigned char* const prior = r > 0 ? row - rowBytes : nullptr;
        unsigned char* const out = &rows[(rowBytes + 1) * r];
        int bestCost = INT_MAX;
        for (int type = 0; type < PngFilter::COUNT; ++type) {
            PngFilter::apply(type, row, prior, static_cast<int>(rowBytes), bpp, candidate.data());
            const int cost = residualCost(candidate);
            // The strict comparison keeps the lower filter number on a tie, and the INT_MAX start
            // lets the first filter fill the row.
            if (cost < bestCost) {
                bestCost = cost;
                out[0] = static_cast<unsigned char>(type);
                std::memcpy(out + 1, candidate.data(), rowBytes);
            }
        }
    }
    return rows;
}

// One index byte a pixel, so a row 10 pixels wide takes 11 bytes with its filter byte.
Bytes paletteRows(const Colours& found, const int width, const int height) {
    const size_t rowBytes = static_cast<size_t>(width);
    Bytes rows((rowBytes + 1) * height);
    for (int r = 0; r < height; ++r) {
        rows[(rowBytes + 1) * r] = PngFilter::NONE;
        std::memcpy(&rows[(rowBytes + 1) * r + 1], &found.indices[rowBytes * r], rowBytes);
    }
    return rows;
}

Bytes paletteBytes(const Colours& found) {
    Bytes bytes(found.palette.size() * 4);
    if (!bytes.empty()) {
        std::memcpy(bytes.data(), found.palette.data(), bytes.size());
    }
    return bytes;
}

// Drops alpha, which loses nothing because write calls it for opaque pictures only and the decoder
// sets alpha to 255.
Bytes rgbSamples(const unsigned char* rgba, const size_t pixels) {
    Bytes rgb(pixels * 3);
    for (size_t i = 0; i < pixels; ++i) {
        std::memcpy(&rgb[3 * i], rgba + 4 * i, 3);
    }
    return rgb;
}

// The length counts the block's bytes without its own prefix, as readBlock in the decoder expects.
void writeBlock(OutputStream& out, const Bytes& block) {
    out.writeInt(static_cast<int>(block.size()));
    out.writeBuf(reinterpret_cast<const char*>(block.data()), static_cast<int>(block.size()));
}

}  // namespace

std::vector<unsigned char> OpdWriter::write(const unsigned char* rgba, const int width, const int height) {
    if (rgba == nullptr || width <= 0 || height <= 0 || width > OpenOpd::MAX_SIDE ||
        height > OpenOpd::MAX_SIDE) {
        engine::Log::write(kTag, "cannot write an OPD image of %d x %d pixels", width, height);
        return Bytes();
    }
    const size_t pixels = static_cast<size_t>(width) * height;
    const Colours found = colours(rgba, pixels);
    if (found.fitPalette()) {
        return fromFilteredRows(width, height, OpenOpd::TYPE_INDEX, paletteBytes(found),
                                paletteRows(found, width, height));
    }
    if (found.opaque) {
        const Bytes rgb = rgbSamples(rgba, pixels);
        return fromFilteredRows(width, height, OpenOpd::TYPE_RGB, Bytes(),
                                filterRows(rgb.data(), width, height, 3));
    }
    return fromFilteredRows(width, height, OpenOpd::TYPE_RGBA, Bytes(), filterRows(rgba, width, height, 4));
}

bool OpdWriter::writeFile(const std::string& path, const unsigned char* rgba, const int width,
                          const int height) {
    const Bytes bytes = write(rgba, width, height);
    // Returns before fopen, so a refused picture leaves a file already at this path untouched.
    if (bytes.empty()) {
        return false;
    }
    std::FILE* const file = std::fopen(path.c_str(), "wb");
    const bool written = file != nullptr && std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    // Closed even after a short write, so the handle is not leaked. Buffered bytes may reach the
    // disk only here, so a failing close counts as a failed write.
    const bool closed = file != nullptr && std::fclose(file) == 0;
    if (!written || !closed) {
        engine::Log::write(kTag, "cannot write %s", path.c_str());
        std::remove(path.c_str());
        return false;
    }
    return true;
}

std::vector<unsigned char> OpdWriter::fromFilteredRows(const int width, const int height, const int type,
                                                       const std::vector<unsigned char>& palette,
                                                       const std::vector<unsigned char>& rows) {
    // The worst-case size for this input, so compress2 cannot run out of room. The call then
    // replaces it with the size really used, to which the buffer is cut below.
    uLongf compressedSize = compressBound(static_cast<uLong>(rows.size()));
    Bytes compressed(compressedSize);
    if (compress2(compressed.data(), &compressedSize, rows.data(), static_cast<uLong>(rows.size()),
                  Z_BEST_COMPRESSION) != Z_OK) {
        engine::Log::write(kTag, "cannot compress %zu bytes of rows", rows.size());
        return Bytes();
    }
    compressed.resize(compressedSize);

    OutputStream out;
    for (const unsigned char byte : OpenOpd::MAGIC) {
        out.writeChar(byte);
    }
    out.writeInt(width);
    out.writeInt(height);
    out.writeChar(kBitDepth);
    out.writeChar(type);
    // The decoder reads a palette block for this type alone; with any other type it would take the
    // palette for the pixel data.
    if (type == OpenOpd::TYPE_INDEX) {
        writeBlock(out, palette);
    }
    writeBlock(out, compressed);

    Bytes bytes(static_cast<size_t>(out.getSize()));
    out.getBuf(reinterpret_cast<char*>(bytes.data()), static_cast<unsigned>(bytes.size()));
    return bytes;
}
