// Writes seed images for fuzz_opd with the game's OPD writer: every type, every filter on every row, full
// and short palettes, tiny and odd sizes, and files damaged the ways real ones come (cut, a block length
// past the end, short rows, an unknown type). The raw-*.opd seeds are laid out for the fuzzer's second
// reading: a header, then palette entries and the rows uncompressed.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "SeedFolder.h"
#include "graphics/OpdWriter.h"
#include "graphics/OpenOpd.h"
#include "graphics/PngFilter.h"

namespace {

using Bytes = std::vector<unsigned char>;

// A picture of `colours` colours (0: any), opaque or not.
Bytes picture(std::mt19937& random, const int width, const int height, const int colours, const bool opaque) {
    std::vector<uint32_t> palette(static_cast<size_t>(colours));
    for (uint32_t& colour : palette) {
        colour = static_cast<uint32_t>(random());
    }
    Bytes rgba(static_cast<size_t>(width) * height * 4);
    for (size_t i = 0; i < rgba.size(); i += 4) {
        const uint32_t colour =
            colours > 0 ? palette[random() % palette.size()] : static_cast<uint32_t>(random());
        for (int k = 0; k < 4; ++k) {
            rgba[i + k] = static_cast<unsigned char>(colour >> (8 * k));
        }
        if (opaque) {
            rgba[i + 3] = 255;
        }
    }
    return rgba;
}

// A smooth picture, where every filter has something to predict.
Bytes gradient(const int width, const int height, const int bpp) {
    Bytes samples(static_cast<size_t>(width) * height * bpp);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            for (int k = 0; k < bpp; ++k) {
                samples[(static_cast<size_t>(y) * width + x) * bpp + k] =
                    static_cast<unsigned char>(x * (k + 1) + y * (3 - k) + (x * y) / 7);
            }
        }
    }
    return samples;
}

// Every row filtered with `filter`, as the inflated data holds them.
Bytes filtered(const Bytes& samples, const int width, const int height, const int bpp, const int filter) {
    const size_t rowBytes = static_cast<size_t>(width) * bpp;
    Bytes rows;
    Bytes row(rowBytes);
    for (int y = 0; y < height; ++y) {
        const unsigned char* const line = &samples[rowBytes * y];
        PngFilter::apply(filter, line, y > 0 ? line - rowBytes : nullptr, static_cast<int>(rowBytes), bpp,
                         row.data());
        rows.push_back(static_cast<unsigned char>(filter));
        rows.insert(rows.end(), row.begin(), row.end());
    }
    return rows;
}

// Stops the program rather than write past the end: a file too short for the number would be a wrong seed.
void putBigEndian32(Bytes& bytes, const size_t at, const int value) {
    if (at > bytes.size() || bytes.size() - at < 4) {
        std::fprintf(stderr, "no room for a number at byte %zu of %zu\n", at, bytes.size());
        std::exit(1);
    }
    for (int k = 0; k < 4; ++k) {
        bytes[at + k] = static_cast<unsigned char>(static_cast<uint32_t>(value) >> (24 - 8 * k));
    }
}

Bytes rawSeed(const int width, const int height, const int type, const Bytes& palette, const Bytes& rows) {
    Bytes bytes(14);
    for (int k = 0; k < 4; ++k) {
        bytes[k] = OpenOpd::MAGIC[k];
    }
    putBigEndian32(bytes, 4, width);
    putBigEndian32(bytes, 8, height);
    bytes[12] = 8;
    bytes[13] = static_cast<unsigned char>(type);
    if (type == OpenOpd::TYPE_INDEX) {
        bytes.push_back(static_cast<unsigned char>(palette.size() / 4));
        bytes.insert(bytes.end(), palette.begin(), palette.end());
    }
    bytes.insert(bytes.end(), rows.begin(), rows.end());
    return bytes;
}

}  // namespace

int main(int argc, char** argv) {
    const SeedFolder folder(argc, argv);
    std::mt19937 random(2024);

    struct Picture {
        const char* name;
        int width;
        int height;
        int colours;
        bool opaque;
    };
    for (const Picture p :
         {Picture{"pixel-opaque", 1, 1, 0, true}, Picture{"pixel-alpha", 1, 1, 0, false},
          Picture{"few-colours", 5, 3, 4, false}, Picture{"full-palette", 32, 32, 256, false},
          Picture{"many-opaque", 23, 13, 0, true}, Picture{"many-alpha", 19, 17, 0, false},
          Picture{"tall", 1, 300, 0, false}, Picture{"wide", 300, 1, 0, true}}) {
        const Bytes rgba = picture(random, p.width, p.height, p.colours, p.opaque);
        folder.write(std::string(p.name) + ".opd", OpdWriter::write(rgba.data(), p.width, p.height));
    }

    // Each filter on every row, for both true-colour layouts, and a filter byte past the last filter.
    for (const int type : {OpenOpd::TYPE_RGB, OpenOpd::TYPE_RGBA}) {
        const int bpp = type == OpenOpd::TYPE_RGB ? 3 : 4;
        const Bytes samples = gradient(9, 6, bpp);
        for (int filter = 0; filter <= PngFilter::COUNT; ++filter) {
            const Bytes rows = filtered(samples, 9, 6, bpp, filter);
            const std::string name = "type" + std::to_string(type) + "-filter" + std::to_string(filter);
            folder.write(name + ".opd", OpdWriter::fromFilteredRows(9, 6, type, {}, rows));
            folder.write("raw-" + name + ".opd", rawSeed(9, 6, type, {}, rows));
        }
    }
    // The smooth picture written by the writer, so that each row has the filter it would pick.
    const Bytes smooth = gradient(23, 11, 4);
    folder.write("smooth.opd", OpdWriter::write(smooth.data(), 23, 11));

    // A palette of three entries indexed past its end, with filter bytes that must be ignored.
    const Bytes palette = {255, 0, 0, 255, 0, 255, 0, 128, 0, 0, 255, 0};
    const Bytes indexRows = {0, 0, 1, 2, 3, 1, 2, 1, 0, 255, 4, 9, 9, 9, 9};
    folder.write("palette-short.opd",
                 OpdWriter::fromFilteredRows(4, 3, OpenOpd::TYPE_INDEX, palette, indexRows));
    folder.write("raw-palette-short.opd", rawSeed(4, 3, OpenOpd::TYPE_INDEX, palette, indexRows));

    // Damaged files.
    const Bytes rgba = picture(random, 6, 4, 0, false);
    const Bytes good = OpdWriter::write(rgba.data(), 6, 4);
    // The header (14 bytes) and the first block's length (4), which the damages below cut and patch.
    if (good.size() <= 18) {
        std::fprintf(stderr, "the writer gave %zu bytes for a 6x4 picture\n", good.size());
        return 1;
    }
    folder.write("cut-in-data.opd",
                 Bytes(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(good.size() / 2)));
    folder.write("cut-in-header.opd", Bytes(good.begin(), good.begin() + 10));
    Bytes longBlock = good;
    putBigEndian32(longBlock, 14, 1 << 20);
    folder.write("data-past-end.opd", longBlock);
    folder.write("short-rows.opd", OpdWriter::fromFilteredRows(6, 4, OpenOpd::TYPE_RGBA, {}, Bytes(30, 1)));
    folder.write("unknown-type.opd", OpdWriter::fromFilteredRows(3, 3, 5, {}, Bytes(30, 0)));
    folder.write("huge-side.opd",
                 OpdWriter::fromFilteredRows(OpenOpd::MAX_SIDE + 1, 1, OpenOpd::TYPE_RGB, {}, {}));
    return 0;
}
