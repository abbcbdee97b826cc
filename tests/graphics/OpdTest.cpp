// The OPD decoder and writer: hand-made rows for every filter and both pixel layouts, damaged and hostile
// files, the rows of real PNG files (the test suite's and whatever this machine has) checked pixel for
// pixel against libpng, and pictures through the writer and back.
#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "data/OutputStream.h"
#include "engine/Log.h"
#include "engine/PngDecoder.h"
#include "graphics/OpdImage.h"
#include "graphics/OpdWriter.h"
#include "graphics/OpenOpd.h"
#include "graphics/PngFilter.h"
#include "support/Dependency.h"
#include "support/TestData.h"

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<unsigned char>;

constexpr int kRgb = OpenOpd::TYPE_RGB;
constexpr int kIndex = OpenOpd::TYPE_INDEX;
constexpr int kRgba = OpenOpd::TYPE_RGBA;

// Keeps the decoder's complaints out of the test output, and keeps them for the test to look at.
class CapturedLog {
public:
    CapturedLog() {
        engine::Log::setSink([this](const std::string&, const std::string& line) { text_ += line + "\n"; });
    }
    ~CapturedLog() { engine::Log::setSink(nullptr); }
    bool mentions(const std::string& words) const { return text_.find(words) != std::string::npos; }
    bool empty() const { return text_.empty(); }
    const std::string& text() const { return text_; }

private:
    std::string text_;
};

std::unique_ptr<OpdImage> decode(const Bytes& file) {
    return std::unique_ptr<OpdImage>(OpenOpd::decode(file.data(), static_cast<int>(file.size())));
}

Bytes pixelsOf(const OpdImage& image) {
    if (image.getPixels() == nullptr) {
        return Bytes();
    }
    return Bytes(image.getPixels(), image.getPixels() + image.getByteCount());
}

Bytes readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The inflated data of an OPD file the writer made: its filtered rows.
Bytes inflatedRows(const Bytes& file, const size_t expected) {
    const int type = file.at(13);
    size_t at = 14;
    const auto readLength = [&file, &at]() {
        const size_t length = (size_t{file.at(at)} << 24) | (size_t{file.at(at + 1)} << 16) |
                              (size_t{file.at(at + 2)} << 8) | file.at(at + 3);
        at += 4;
        return length;
    };
    if (type == kIndex) {
        at += readLength();
    }
    const size_t dataLength = readLength();
    Bytes rows(expected);
    uLongf size = expected;
    EXPECT_EQ(uncompress(rows.data(), &size, &file.at(at), static_cast<uLong>(dataLength)), Z_OK);
    EXPECT_EQ(size, expected);
    return rows;
}

std::string describe(const Bytes& rgba, const size_t pixel) {
    const size_t at = pixel * 4;
    return "(" + std::to_string(rgba[at]) + ", " + std::to_string(rgba[at + 1]) + ", " +
           std::to_string(rgba[at + 2]) + ", " + std::to_string(rgba[at + 3]) + ")";
}

// Pixel-for-pixel comparison with the first difference spelled out.
::testing::AssertionResult samePixels(const Bytes& actual, const Bytes& expected) {
    if (actual.size() != expected.size()) {
        return ::testing::AssertionFailure()
               << actual.size() << " bytes of pixels instead of " << expected.size();
    }
    size_t wrong = 0;
    size_t first = 0;
    for (size_t pixel = 0; pixel < actual.size() / 4; ++pixel) {
        if (std::memcmp(&actual[pixel * 4], &expected[pixel * 4], 4) != 0) {
            first = wrong == 0 ? pixel : first;
            ++wrong;
        }
    }
    if (wrong == 0) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure()
           << wrong << " pixels differ; pixel " << first << " is " << describe(actual, first)
           << " instead of " << describe(expected, first);
}

}  // namespace

// Rows written by hand: the filters worked out on paper, on the top row and below it, and the palette.
TEST(OpdDecode, ReconstructsHandMadeRows) {
    struct Case {
        const char* what;
        int width;
        int height;
        int type;
        Bytes palette;
        Bytes rows;
        Bytes pixels;
    };
    const Bytes twoEntries = {10, 20, 30, 40, 50, 60, 70, 80};
    const std::vector<Case> cases = {
        {"1x1 RGBA, unfiltered", 1, 1, kRgba, {}, {0x00, 0xFF, 0x00, 0x00, 0x80}, {255, 0, 0, 128}},
        {"2x1 RGB, Sub",
         2,
         1,
         kRgb,
         {},
         {0x01, 0x10, 0x20, 0x30, 0x01, 0x01, 0x01},
         {16, 32, 48, 255, 17, 33, 49, 255}},
        {"1x2 RGB, Up",
         1,
         2,
         kRgb,
         {},
         {0x00, 0x0A, 0x0B, 0x0C, 0x02, 0x01, 0x01, 0x01},
         {10, 11, 12, 255, 11, 12, 13, 255}},
        {"2x2 RGB, Average below a row",
         2,
         2,
         kRgb,
         {},
         {0, 10, 20, 30, 40, 50, 60, 3, 1, 1, 1, 2, 2, 2},
         {10, 20, 30, 255, 40, 50, 60, 255, 6, 11, 16, 255, 25, 32, 40, 255}},
        // The second pixel's channels pick up (R), left (G) and up-left (B).
        {"2x2 RGB, Paeth below a row",
         2,
         2,
         kRgb,
         {},
         {0, 10, 20, 30, 40, 20, 20, 4, 1, 2, 10, 5, 5, 5},
         {10, 20, 30, 255, 40, 20, 20, 255, 11, 22, 40, 255, 45, 27, 35, 255}},
        {"2x1 RGBA, Average on the top row halves the left pixel",
         2,
         1,
         kRgba,
         {},
         {3, 16, 32, 48, 64, 16, 16, 16, 16},
         {16, 32, 48, 64, 24, 32, 40, 48}},
        {"2x1 RGBA, Paeth on the top row is Sub",
         2,
         1,
         kRgba,
         {},
         {4, 16, 32, 48, 64, 1, 1, 1, 1},
         {16, 32, 48, 64, 17, 33, 49, 65}},
        {"2x1 RGB, Up on the top row keeps the bytes",
         2,
         1,
         kRgb,
         {},
         {2, 1, 2, 3, 4, 5, 6},
         {1, 2, 3, 255, 4, 5, 6, 255}},
        {"1x2 RGB, filter types past 4 store the bytes as they are",
         1,
         2,
         kRgb,
         {},
         {5, 1, 2, 3, 255, 4, 5, 6},
         {1, 2, 3, 255, 4, 5, 6, 255}},
        {"Sub wraps modulo 256",
         2,
         1,
         kRgb,
         {},
         {1, 200, 100, 0, 100, 200, 255},
         {200, 100, 0, 255, 44, 44, 255, 255}},
        {"palette rows take their indices as they are, whatever the filter byte",
         3,
         1,
         kIndex,
         twoEntries,
         {1, 1, 0, 1},
         {50, 60, 70, 80, 10, 20, 30, 40, 50, 60, 70, 80}},
        {"a palette block of 10 bytes holds 2 entries",
         3,
         1,
         kIndex,
         {1, 2, 3, 4, 5, 6, 7, 8, 9, 10},
         {0, 0, 1, 2},
         {1, 2, 3, 4, 5, 6, 7, 8, 0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::unique_ptr<OpdImage> image =
            decode(OpdWriter::fromFilteredRows(c.width, c.height, c.type, c.palette, c.rows));
        ASSERT_NE(image, nullptr);
        EXPECT_EQ(image->getWidth(), c.width);
        EXPECT_EQ(image->getHeight(), c.height);
        EXPECT_EQ(image->getByteCount(), c.width * c.height * 4);
        EXPECT_TRUE(samePixels(pixelsOf(*image), c.pixels));
        EXPECT_EQ(OpenOpd::imageType, c.type);
        EXPECT_EQ(OpenOpd::bitDepth, 8);
    }
}

// Every row of a noisy picture filtered with one filter: whatever the filter, the decoder gets the picture
// back, on the top row, at the left edge and below, with three and with four bytes a pixel.
TEST(OpdDecode, UndoesEachFilterOnEveryRow) {
    std::mt19937 random(7);
    for (const int type : {kRgb, kRgba}) {
        const int bpp = type == kRgb ? 3 : 4;
        for (const int width : {1, 2, 37}) {
            const int height = 9;
            const size_t rowBytes = static_cast<size_t>(width) * bpp;
            Bytes samples(rowBytes * height);
            for (unsigned char& byte : samples) {
                byte = static_cast<unsigned char>(random());
            }
            Bytes expected;
            for (size_t i = 0; i < samples.size(); i += bpp) {
                expected.insert(expected.end(), &samples[i], &samples[i] + 3);
                expected.push_back(bpp == 4 ? samples[i + 3] : 255);
            }
            for (int filter = 0; filter < PngFilter::COUNT; ++filter) {
                SCOPED_TRACE("type " + std::to_string(type) + ", width " + std::to_string(width) +
                             ", filter " + std::to_string(filter));
                Bytes rows;
                Bytes filtered(rowBytes);
                for (int r = 0; r < height; ++r) {
                    const unsigned char* const row = &samples[rowBytes * r];
                    PngFilter::apply(filter, row, r > 0 ? row - rowBytes : nullptr,
                                     static_cast<int>(rowBytes), bpp, filtered.data());
                    rows.push_back(static_cast<unsigned char>(filter));
                    rows.insert(rows.end(), filtered.begin(), filtered.end());
                }
                const std::unique_ptr<OpdImage> image =
                    decode(OpdWriter::fromFilteredRows(width, height, type, {}, rows));
                ASSERT_NE(image, nullptr);
                EXPECT_TRUE(samePixels(pixelsOf(*image), expected));
            }
        }
    }
}

TEST(OpdDecode, EveryIndexOfAFullPaletteHasItsOwnColour) {
    Bytes palette;
    Bytes rows = {PngFilter::NONE};
    Bytes expected;
    for (int i = 0; i < 256; ++i) {
        palette.insert(palette.end(),
                       {static_cast<unsigned char>(i), static_cast<unsigned char>(255 - i),
                        static_cast<unsigned char>(i * 7), static_cast<unsigned char>(i ^ 0x5A)});
    }
    for (int i = 255; i >= 0; --i) {
        rows.push_back(static_cast<unsigned char>(i));
        expected.insert(expected.end(), &palette[4 * i], &palette[4 * i] + 4);
    }
    // Entries past the 256th can never be indexed: they change nothing.
    palette.insert(palette.end(), {1, 2, 3, 4, 5, 6, 7, 8});
    const std::unique_ptr<OpdImage> image =
        decode(OpdWriter::fromFilteredRows(256, 1, kIndex, palette, rows));
    ASSERT_NE(image, nullptr);
    EXPECT_TRUE(samePixels(pixelsOf(*image), expected));
}

// Damaged and hostile files. A size the decoder refuses gives no image; anything wrong after the header
// gives an image of the declared size whose missing bytes read as zero; every fault is logged.
TEST(OpdDecode, MendsDamagedFiles) {
    // Two 2x2 RGBA rows of four distinct pixels, unfiltered.
    const Bytes rgbaRows = {0, 1, 2, 3, 4, 5, 6, 7, 8, 0, 9, 10, 11, 12, 13, 14, 15, 16};
    const Bytes rgbaPixels = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
    const Bytes good = OpdWriter::fromFilteredRows(2, 2, kRgba, {}, rgbaRows);

    // The header of `good`, then `rest` in place of its blocks.
    const auto withBlocks = [&good](const int type, const Bytes& rest) {
        Bytes file(14 + rest.size());
        std::copy(good.begin(), good.begin() + 14, file.begin());
        std::copy(rest.begin(), rest.end(), file.begin() + 14);
        file[13] = static_cast<unsigned char>(type);
        return file;
    };
    const auto compressed = [](const Bytes& rows) {
        uLongf size = compressBound(static_cast<uLong>(rows.size()));
        Bytes out(size);
        compress2(out.data(), &size, rows.data(), static_cast<uLong>(rows.size()), 9);
        out.resize(size);
        return out;
    };
    const auto lengthThen = [](const int length, const Bytes& bytes) {
        OutputStream out;
        out.writeInt(length);
        out.writeBuf(reinterpret_cast<const char*>(bytes.data()), static_cast<int>(bytes.size()));
        Bytes block(static_cast<size_t>(out.getSize()));
        out.getBuf(reinterpret_cast<char*>(block.data()), static_cast<unsigned>(block.size()));
        return block;
    };
    const Bytes zlibRows = compressed(rgbaRows);
    Bytes cutZlib = lengthThen(static_cast<int>(zlibRows.size()) - 6, zlibRows);
    cutZlib.resize(cutZlib.size() - 6);
    Bytes garbledZlib = lengthThen(static_cast<int>(zlibRows.size()), zlibRows);
    garbledZlib[4] ^= 0xFF;  // the zlib header no longer checks out

    const Bytes transparentBlack(16, 0);
    Bytes opaqueBlack;
    for (int i = 0; i < 4; ++i) {
        opaqueBlack.insert(opaqueBlack.end(), {0, 0, 0, 255});
    }

    enum Outcome { NoImage, NoPixels, SomePixels, ThesePixels };
    struct Case {
        const char* what;
        Bytes file;
        Outcome outcome;
        Bytes pixels;        // for ThesePixels
        const char* logged;  // nullptr: nothing is
    };
    const std::vector<Case> cases = {
        {"not OPD", {'P', 'N', 'G', '+', 0, 0, 0, 1, 0, 0, 0, 1, 8, 6}, NoImage, {}, "not an OPD image"},
        {"an empty file", {}, NoImage, {}, "not an OPD image"},
        {"a header cut after the width", Bytes(good.begin(), good.begin() + 9), NoImage, {}, "refused"},
        {"a negative width", OpdWriter::fromFilteredRows(-2, 2, kRgba, {}, rgbaRows), NoImage, {}, "refused"},
        {"a zero height", OpdWriter::fromFilteredRows(2, 0, kRgba, {}, rgbaRows), NoImage, {}, "refused"},
        {"a width over 16384",
         OpdWriter::fromFilteredRows(16385, 1, kRgba, {}, rgbaRows),
         NoImage,
         {},
         "refused"},
        {"a height over 16384",
         OpdWriter::fromFilteredRows(1, 16385, kRgb, {}, rgbaRows),
         NoImage,
         {},
         "refused"},
        {"a pixel count that wraps 32 bits to zero",
         OpdWriter::fromFilteredRows(65536, 65536, kRgba, {}, rgbaRows),
         NoImage,
         {},
         "refused"},
        {"a pixel count past INT_MAX",
         OpdWriter::fromFilteredRows(INT_MAX, INT_MAX, kRgba, {}, rgbaRows),
         NoImage,
         {},
         "refused"},
        // A few bytes promising a full-size picture would cost a gigabyte; deflate packs at most 1032:1.
        {"16384 x 16384 from a few bytes",
         OpdWriter::fromFilteredRows(16384, 16384, kRgba, {}, rgbaRows),
         NoImage,
         {},
         "cannot hold"},
        {"a palette picture larger than its data could fill",
         OpdWriter::fromFilteredRows(4000, 4000, kIndex, {1, 2, 3, 4}, {0, 0, 0}),
         NoImage,
         {},
         "cannot hold"},
        {"an RGB picture with an empty data block",
         OpdWriter::fromFilteredRows(3000, 3000, kRgb, {}, {}),
         NoImage,
         {},
         "cannot hold"},
        {"image type 5", OpdWriter::fromFilteredRows(2, 2, 5, {}, rgbaRows), NoPixels, {}, "type 5"},
        {"image type 0", OpdWriter::fromFilteredRows(2, 2, 0, {}, rgbaRows), NoPixels, {}, "type 0"},
        {"palette indices past the palette are transparent black",
         OpdWriter::fromFilteredRows(2, 2, kIndex, {9, 8, 7, 6}, {0, 0, 1, 0, 255, 0}),
         ThesePixels,
         {9, 8, 7, 6, 0, 0, 0, 0, 0, 0, 0, 0, 9, 8, 7, 6},
         nullptr},
        {"data that ends inside the first pixel of row 2",
         OpdWriter::fromFilteredRows(2, 2, kRgba, {}, Bytes(rgbaRows.begin(), rgbaRows.begin() + 12)),
         ThesePixels,
         {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 0, 0, 0, 0, 0, 0},
         "short"},
        {"the same short data with Up on row 2 repeats row 1 past the end",
         OpdWriter::fromFilteredRows(2, 2, kRgba, {}, {0, 1, 2, 3, 4, 5, 6, 7, 8, 2, 1, 1}),
         ThesePixels,
         {1, 2, 3, 4, 5, 6, 7, 8, 2, 3, 3, 4, 5, 6, 7, 8},
         "short"},
        {"RGB data that ends after row 1: row 2 is opaque black",
         OpdWriter::fromFilteredRows(2, 2, kRgb, {}, {0, 1, 2, 3, 4, 5, 6}),
         ThesePixels,
         {1, 2, 3, 255, 4, 5, 6, 255, 0, 0, 0, 255, 0, 0, 0, 255},
         "short"},
        {"palette data that ends after row 1: row 2 takes entry 0",
         OpdWriter::fromFilteredRows(2, 2, kIndex, {9, 8, 7, 6, 5, 4, 3, 2}, {0, 1, 1}),
         ThesePixels,
         {5, 4, 3, 2, 5, 4, 3, 2, 9, 8, 7, 6, 9, 8, 7, 6},
         "short"},
        {"data longer than the image", OpdWriter::fromFilteredRows(2, 2, kRgba, {}, Bytes(40, 0)),
         ThesePixels, transparentBlack, "does not inflate"},
        {"a zlib stream cut short", withBlocks(kRgba, cutZlib), SomePixels, {}, "does not inflate"},
        {"a zlib stream that is not one", withBlocks(kRgba, garbledZlib), ThesePixels, transparentBlack,
         "does not inflate"},
        {"an empty data block", withBlocks(kRgba, lengthThen(0, {})), ThesePixels, transparentBlack,
         "does not inflate"},
        {"a data block longer than the file", withBlocks(kRgba, lengthThen(1000, zlibRows)), ThesePixels,
         transparentBlack, "runs past the end"},
        {"a data block of negative length", withBlocks(kRgb, lengthThen(-1, zlibRows)), ThesePixels,
         opaqueBlack, "runs past the end"},
        {"no data block at all", withBlocks(kRgb, {}), ThesePixels, opaqueBlack, "runs past the end"},
        {"a palette block longer than the file", withBlocks(kIndex, lengthThen(4000, {1, 2, 3, 4})),
         ThesePixels, transparentBlack, "palette block"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const CapturedLog log;
        const std::unique_ptr<OpdImage> image = decode(c.file);
        if (c.logged != nullptr) {
            EXPECT_TRUE(log.mentions(c.logged)) << log.text();
        } else {
            EXPECT_TRUE(log.empty()) << log.text();
        }
        if (c.outcome == NoImage) {
            EXPECT_EQ(image, nullptr);
            continue;
        }
        ASSERT_NE(image, nullptr);
        EXPECT_EQ(image->getWidth(), 2);
        EXPECT_EQ(image->getHeight(), 2);
        if (c.outcome == NoPixels) {
            EXPECT_EQ(image->getPixels(), nullptr);
            EXPECT_EQ(image->getByteCount(), 0);
            continue;
        }
        ASSERT_NE(image->getPixels(), nullptr);
        EXPECT_EQ(image->getByteCount(), 16);
        if (c.outcome == ThesePixels) {
            EXPECT_TRUE(samePixels(pixelsOf(*image), c.pixels));
        }
    }
}

// A stream that breaks off in its middle still gives what inflated before the break, and zeros after.
TEST(OpdDecode, KeepsWhatInflatedBeforeTheDataBreaksOff) {
    const int width = 64;
    const int height = 64;
    std::mt19937 random(3);
    Bytes rows;
    Bytes expected;
    for (int r = 0; r < height; ++r) {
        rows.push_back(PngFilter::NONE);
        for (int i = 0; i < width * 4; ++i) {
            rows.push_back(static_cast<unsigned char>(random()));
        }
        expected.insert(expected.end(), rows.end() - width * 4, rows.end());
    }
    Bytes file = OpdWriter::fromFilteredRows(width, height, kRgba, {}, rows);
    // Half the compressed block, with its length to match.
    const int dataLength = static_cast<int>(file.size()) - 18;
    const int kept = dataLength / 2;
    file.resize(18 + static_cast<size_t>(kept));
    for (int k = 0; k < 4; ++k) {
        file[14 + k] = static_cast<unsigned char>(kept >> (24 - 8 * k));
    }
    const CapturedLog log;
    const std::unique_ptr<OpdImage> image = decode(file);
    ASSERT_NE(image, nullptr);
    EXPECT_TRUE(log.mentions("does not inflate")) << log.text();
    const Bytes pixels = pixelsOf(*image);
    ASSERT_EQ(pixels.size(), expected.size());
    const size_t rowBytes = static_cast<size_t>(width) * 4;
    // Random bytes hardly compress, so about the first half of the rows came out whole.
    const int firstRows = height / 4;
    EXPECT_TRUE(samePixels(Bytes(pixels.begin(), pixels.begin() + rowBytes * firstRows),
                           Bytes(expected.begin(), expected.begin() + rowBytes * firstRows)));
    EXPECT_TRUE(samePixels(Bytes(pixels.end() - rowBytes, pixels.end()), Bytes(rowBytes, 0)));
}

TEST(OpdDecode, LoadsAFileByItsFullPathAndLogsAMissingOne) {
    const fs::path directory = fs::path(QUARVEL_BINARY_DIR) / "opd-scratch";
    fs::create_directories(directory);
    const Bytes pixels = {1, 2, 3, 255, 4, 5, 6, 255, 7, 8, 9, 255};
    const std::string path = (directory / "three.opd").string();
    ASSERT_TRUE(OpdWriter::writeFile(path, pixels.data(), 3, 1));

    const std::unique_ptr<OpdImage> image(OpenOpd::load(path.c_str()));
    ASSERT_NE(image, nullptr);
    EXPECT_TRUE(samePixels(pixelsOf(*image), pixels));
    EXPECT_EQ(OpenOpd::width, 3);
    EXPECT_EQ(OpenOpd::height, 1);
    EXPECT_EQ(OpenOpd::imageType, kIndex);

    const CapturedLog log;
    const std::string missing = (directory / "missing.opd").string();
    EXPECT_EQ(OpenOpd::load(missing.c_str()), nullptr);
    EXPECT_TRUE(log.mentions(missing)) << log.text();
    fs::remove_all(directory);
}

namespace {

// What a PNG file holds that OPD can hold too: 8-bit RGB, palette or RGBA rows, not interlaced.
struct PngRows {
    int width = 0;
    int height = 0;
    int colourType = -1;
    Bytes rows;     // inflated: a filter byte and the samples, row after row
    Bytes palette;  // RGBA entries, alpha from tRNS
};

uint32_t bigEndian32(const unsigned char* bytes) {
    return (uint32_t{bytes[0]} << 24) | (uint32_t{bytes[1]} << 16) | (uint32_t{bytes[2]} << 8) | bytes[3];
}

// Reads the chunks and inflates the image data; false for anything OPD cannot take as it is.
bool readPngRows(const Bytes& file, PngRows& out) {
    static const unsigned char kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    if (file.size() < 8 || std::memcmp(file.data(), kSignature, 8) != 0) {
        return false;
    }
    Bytes idat;
    Bytes plte;
    Bytes trns;
    int depth = 0;
    int interlace = -1;
    bool ended = false;
    for (size_t at = 8; !ended && file.size() - at >= 12;) {
        const uint32_t length = bigEndian32(&file[at]);
        if (length > file.size() - at - 12) {
            return false;
        }
        const std::string type(reinterpret_cast<const char*>(&file[at + 4]), 4);
        const unsigned char* const data = &file[at + 8];
        if (type == "IHDR" && length == 13) {
            out.width = static_cast<int>(std::min<uint32_t>(bigEndian32(data), INT_MAX));
            out.height = static_cast<int>(std::min<uint32_t>(bigEndian32(data + 4), INT_MAX));
            depth = data[8];
            out.colourType = data[9];
            interlace = data[12];
        } else if (type == "IDAT") {
            idat.insert(idat.end(), data, data + length);
        } else if (type == "PLTE") {
            plte.assign(data, data + length);
        } else if (type == "tRNS") {
            trns.assign(data, data + length);
        }
        ended = type == "IEND";
        at += 12 + size_t{length};
    }
    const int bpp = out.colourType == 2 ? 3 : out.colourType == 6 ? 4 : out.colourType == 3 ? 1 : 0;
    // Large pictures cost time and prove nothing more.
    if (!ended || depth != 8 || interlace != 0 || bpp == 0 || out.width <= 0 || out.height <= 0 ||
        int64_t{out.width} * out.height > (int64_t{1} << 22)) {
        return false;
    }
    const size_t expected = (static_cast<size_t>(out.width) * bpp + 1) * out.height;
    out.rows.resize(expected);
    uLongf size = expected;
    if (uncompress(out.rows.data(), &size, idat.data(), static_cast<uLong>(idat.size())) != Z_OK ||
        size != expected) {
        return false;
    }
    if (out.colourType != 3) {
        return true;
    }
    // OPD stores palette rows unfiltered, and a PNG palette index past its entries has no colour.
    const size_t entries = plte.size() / 3;
    for (int r = 0; r < out.height; ++r) {
        const unsigned char* const row = &out.rows[(static_cast<size_t>(out.width) + 1) * r];
        if (row[0] != PngFilter::NONE ||
            std::any_of(row + 1, row + 1 + out.width, [entries](unsigned char i) { return i >= entries; })) {
            return false;
        }
    }
    for (size_t i = 0; i < entries; ++i) {
        out.palette.insert(out.palette.end(), &plte[3 * i], &plte[3 * i] + 3);
        out.palette.push_back(i < trns.size() ? trns[i] : 255);
    }
    return true;
}

// libpng's decoding as RGBA. RGB files have no alpha in OPD, whatever a tRNS chunk says.
Bytes libpngRgba(const engine::Image& image, const int colourType) {
    Bytes rgba;
    rgba.reserve(static_cast<size_t>(image.width) * image.height * 4);
    const size_t bpp = static_cast<size_t>(image.bytesPerPixel());
    for (size_t i = 0; i < image.pixels.size(); i += bpp) {
        rgba.insert(rgba.end(), &image.pixels[i], &image.pixels[i] + 3);
        rgba.push_back(image.hasAlpha && colourType != 2 ? image.pixels[i + 3] : 255);
    }
    return rgba;
}

struct Tally {
    int compared = 0;
    int trueColour = 0;
    int palette = 0;
};

// Stores the PNG's own filtered rows as an OPD file and checks that it decodes to libpng's pixels. Files
// that OPD cannot take as they are, or that libpng rejects, are passed over.
void compareWithLibpng(const fs::path& path, Tally& tally) {
    const Bytes file = readFile(path);
    PngRows png;
    engine::Image reference;
    if (!readPngRows(file, png) || !engine::PngDecoder::decode(file.data(), file.size(), reference)) {
        return;
    }
    SCOPED_TRACE(path.string());
    const std::unique_ptr<OpdImage> image =
        decode(OpdWriter::fromFilteredRows(png.width, png.height, png.colourType, png.palette, png.rows));
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->getWidth(), reference.width);
    EXPECT_EQ(image->getHeight(), reference.height);
    EXPECT_TRUE(samePixels(pixelsOf(*image), libpngRgba(reference, png.colourType)));
    ++tally.compared;
    ++(png.colourType == 3 ? tally.palette : tally.trueColour);
}

// PNG files anywhere under `root`, sorted, at most `count` of them spread evenly over the whole list.
std::vector<fs::path> pngFilesUnder(const fs::path& root, const size_t count) {
    constexpr uintmax_t kMaxFileBytes = 4u << 20;
    std::vector<fs::path> found;
    std::error_code error;
    fs::recursive_directory_iterator walk(root, fs::directory_options::skip_permission_denied, error);
    for (; !error && walk != fs::recursive_directory_iterator(); walk.increment(error)) {
        std::error_code ignored;
        if (walk->path().extension() == ".png" && walk->is_regular_file(ignored) &&
            walk->file_size(ignored) <= kMaxFileBytes) {
            found.push_back(walk->path());
        }
    }
    std::sort(found.begin(), found.end());
    if (found.size() <= count) {
        return found;
    }
    std::vector<fs::path> spread;
    for (size_t i = 0; i < count; ++i) {
        spread.push_back(found[i * found.size() / count]);
    }
    return spread;
}

}  // namespace

// The filtered rows of real PNG files, with every filter type (the suite's f00..f04 among them), stored as
// OPD: our reconstruction must give exactly libpng's pixels.
TEST(OpdDecode, MatchesLibpngOnTheRowsOfThePngTestSuite) {
    const CapturedLog quiet;
    ASSERT_TRUE(testdata::present(testdata::pngSuite()));
    Tally tally;
    for (const auto& entry : fs::directory_iterator(testdata::pngSuite())) {
        if (entry.path().extension() == ".png") {
            compareWithLibpng(entry.path(), tally);
        }
    }
    std::cout << "[ pngsuite ] compared " << tally.compared << " files (" << tally.trueColour
              << " RGB or RGBA, " << tally.palette << " palette)\n";
    EXPECT_GE(tally.trueColour, 30);
    EXPECT_GE(tally.palette, 5);
}

TEST(OpdDecode, MatchesLibpngOnTheRowsOfThePngFilesOfThisMachine) {
    const CapturedLog quiet;
    // Twice the files wanted are looked at, since many are grey, 16-bit or interlaced.
    constexpr int kWanted = 200;
    Tally tally;
    for (const fs::path& path : pngFilesUnder("/usr/share", 2 * kWanted)) {
        if (tally.compared >= kWanted) {
            break;
        }
        compareWithLibpng(path, tally);
    }
    std::cout << "[ /usr/share ] compared " << tally.compared << " files (" << tally.trueColour
              << " RGB or RGBA, " << tally.palette << " palette)\n";
    if (tally.compared == 0) {
        QUARVEL_SKIP_WITHOUT("no PNG file under /usr/share that OPD can hold");
    }
}

namespace {

enum class Palette { Few, Exactly256, Many };

// A random picture of `kind` colours; `opaque` or with alpha everywhere.
Bytes randomPicture(std::mt19937& random, const int width, const int height, const Palette kind,
                    const bool opaque) {
    const size_t pixels = static_cast<size_t>(width) * height;
    const size_t colourCount = kind == Palette::Few ? 5 : kind == Palette::Exactly256 ? 256 : 0;
    std::vector<uint32_t> colours(colourCount);
    for (uint32_t& colour : colours) {
        colour = static_cast<uint32_t>(random());
    }
    Bytes rgba(pixels * 4);
    for (size_t i = 0; i < pixels; ++i) {
        // Every colour of a palette appears at least once, where there is room.
        const uint32_t colour = colourCount == 0  ? static_cast<uint32_t>(random())
                                : i < colourCount ? colours[i]
                                                  : colours[random() % colourCount];
        std::memcpy(&rgba[4 * i], &colour, 4);
        if (opaque) {
            rgba[4 * i + 3] = 255;
        }
    }
    return rgba;
}

}  // namespace

TEST(OpdWriter, PicturesComeBackExactlyInTheTypeTheirColoursCallFor) {
    struct Case {
        int width;
        int height;
        Palette kind;
        bool opaque;
        int type;
    };
    std::mt19937 random(11);
    const std::vector<Case> cases = {
        {1, 1, Palette::Many, true, kIndex},  // one colour fits a palette, whatever it is
        {1, 1, Palette::Many, false, kIndex},         {3, 2, Palette::Few, false, kIndex},
        {300, 1, Palette::Few, true, kIndex},         {1, 300, Palette::Few, false, kIndex},
        {16, 16, Palette::Exactly256, false, kIndex}, {17, 16, Palette::Exactly256, true, kIndex},
        {17, 16, Palette::Many, true, kRgb},          {300, 1, Palette::Many, true, kRgb},
        {1, 300, Palette::Many, true, kRgb},          {61, 47, Palette::Many, false, kRgba},
        {300, 2, Palette::Many, false, kRgba},        {2, 300, Palette::Many, false, kRgba},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height) + ", type " +
                     std::to_string(c.type));
        const Bytes picture = randomPicture(random, c.width, c.height, c.kind, c.opaque);
        const Bytes file = OpdWriter::write(picture.data(), c.width, c.height);
        ASSERT_GE(file.size(), 18u);
        EXPECT_EQ(file[13], c.type);
        const std::unique_ptr<OpdImage> image = decode(file);
        ASSERT_NE(image, nullptr);
        EXPECT_EQ(image->getWidth(), c.width);
        EXPECT_EQ(image->getHeight(), c.height);
        EXPECT_TRUE(samePixels(pixelsOf(*image), picture));
    }
    // 257 colours are one too many for a palette.
    Bytes picture = randomPicture(random, 257, 1, Palette::Many, true);
    EXPECT_EQ(OpdWriter::write(picture.data(), 257, 1)[13], kRgb);
}

// The filter of each row is the one with the smallest residuals: a ramp is best told by its steps (Sub), a
// row like the one above by the difference (Up); ties go to the lower type.
TEST(OpdWriter, FiltersEachRowByItsSmallestResiduals) {
    // Wide enough for more colours than a palette holds.
    const int width = 160;
    const int height = 3;
    Bytes picture;
    // Two rows of ramps, rising in red and green and falling in blue; then the same plus one everywhere.
    for (const int plus : {0, 0, 1}) {
        for (int x = 0; x < width; ++x) {
            picture.insert(
                picture.end(),
                {static_cast<unsigned char>(x + plus), static_cast<unsigned char>(x + 50 + plus),
                 static_cast<unsigned char>(200 - x + plus), static_cast<unsigned char>(128 + plus)});
        }
    }
    const Bytes file = OpdWriter::write(picture.data(), width, height);
    ASSERT_GE(file.size(), 18u);
    ASSERT_EQ(file[13], kRgba);
    const size_t stride = static_cast<size_t>(width) * 4 + 1;
    const Bytes rows = inflatedRows(file, stride * height);
    // On the top row Paeth is Sub, and the tie goes to the lower type.
    EXPECT_EQ(rows[0], PngFilter::SUB);
    // A row like the one above leaves nothing to Up (and to Paeth, which ties again).
    EXPECT_EQ(rows[stride], PngFilter::UP);
    // Up leaves a one in every byte; Paeth predicts the rising channels from the left pixel and the falling
    // one from the up-left, and leaves half as much.
    EXPECT_EQ(rows[2 * stride], PngFilter::PAETH);
    const std::unique_ptr<OpdImage> image = decode(file);
    ASSERT_NE(image, nullptr);
    EXPECT_TRUE(samePixels(pixelsOf(*image), picture));
}

TEST(OpdWriter, RefusesPicturesOfNoSize) {
    const Bytes pixel = {1, 2, 3, 4};
    struct Case {
        const unsigned char* rgba;
        int width;
        int height;
    };
    for (const Case c : {Case{pixel.data(), 0, 1}, Case{pixel.data(), 1, -1}, Case{pixel.data(), 16385, 1},
                         Case{nullptr, 1, 1}}) {
        const CapturedLog log;
        EXPECT_TRUE(OpdWriter::write(c.rgba, c.width, c.height).empty()) << c.width << "x" << c.height;
        EXPECT_TRUE(log.mentions("cannot write")) << log.text();
    }
    const CapturedLog log;
    EXPECT_FALSE(OpdWriter::writeFile("/nonexistent-directory/x.opd", pixel.data(), 1, 1));
    EXPECT_TRUE(log.mentions("/nonexistent-directory/x.opd")) << log.text();
}
