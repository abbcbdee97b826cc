/*
 * Checks the PNG decoder and writer against a suite of sample files, against files damaged or
 * assembled in memory, and by writing pictures and decoding them again. For the suite, the
 * expected size and alpha are derived from each file's name, while selected pixels come from a
 * table. Failure cases start from an image filled with junk, so they also prove that a failed
 * decode empties its output. They hold a QuietLog during the call, which replaces the global log
 * sink and lets the test count or search the messages.
 */
#include "engine/PngDecoder.h"

#include <gtest/gtest.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "engine/Log.h"
#include "support/TestData.h"

namespace {

namespace fs = std::filesystem;
using engine::Image;
using engine::PngDecoder;

const std::string kSuite = testdata::pngSuite().string() + "/";

// Keeps the decoder's complaints about the damaged files out of the test output, and counts them.
class QuietLog {
public:
    QuietLog() {
        // The sink captures `this`, so the object must stay where it was built for as long as the
        // sink is installed; the destructor removes it before the members go away.
        engine::Log::setSink([this](const std::string&, const std::string& line) {
            ++lines_;
            text_ += line + "\n";
        });
    }
    ~QuietLog() { engine::Log::setSink(nullptr); }
    int lines() const { return lines_; }
    bool mentions(const std::string& words) const { return text_.find(words) != std::string::npos; }

private:
    int lines_ = 0;
    std::string text_;
};

// A file that cannot be opened gives an empty vector, so callers first check that the file is
// present.
std::vector<unsigned char> readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<unsigned char>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The suite's file names, sorted; `corrupt` picks the x* files (deliberately broken) or all others.
std::vector<std::string> suiteFiles(const bool corrupt) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(kSuite)) {
        const std::string name = entry.path().filename().string();
        if (entry.path().extension() == ".png" && (name[0] == 'x') == corrupt) {
            names.push_back(name);
        }
    }
    std::sort(names.begin(), names.end());
    return names;
}

// The suite names its files "ttt" + 'n' or 'i' (interlaced) + colour type digit + kind + two-digit depth;
// most are 32x32, the s* files are as wide and high as their number, and three c* files are not square.
void expectedSize(const std::string& name, int& width, int& height) {
    width = height = 32;
    if (name == "PngSuite.png") {
        width = height = 256;
    } else if (name[0] == 's') {
        // The two digits after the s are the size: a name starting with s05 means 5x5.
        width = height = std::stoi(name.substr(1, 2));
    } else if (name.rfind("cdf", 0) == 0) {
        // Only one side changes, the other keeps the 32 set above: cdf files are 8 wide and 32
        // high, cdh files 32 wide and 8 high.
        width = 8;
    } else if (name.rfind("cdh", 0) == 0) {
        height = 8;
    } else if (name.rfind("cds", 0) == 0) {
        width = height = 8;
    }
}

// An alpha channel (grey+alpha 4, RGBA 6) or a tRNS chunk, which the t* files other than tp0* carry.
bool expectedAlpha(const std::string& name) {
    return name[4] == '4' || name[4] == '6' || name.rfind("tb", 0) == 0 || name.rfind("tm", 0) == 0 ||
           name.rfind("tp1", 0) == 0;
}

// The state that a failed decode must leave behind, whatever the image held before.
bool isEmpty(const Image& image) {
    return image.width == 0 && image.height == 0 && !image.hasAlpha && image.pixels.empty();
}

// PNG stores its numbers with the most significant byte first, so 20 is appended as 0, 0, 0, 20.
void appendU32(std::vector<unsigned char>& bytes, const uint32_t value) {
    for (const int shift : {24, 16, 8, 0}) {
        bytes.push_back(static_cast<unsigned char>(value >> shift));
    }
}

// A chunk with the given claimed length: `data` may be shorter, and the checksum is omitted when
// `checksum` is false, so that chunks cut anywhere can be made.
std::vector<unsigned char> chunk(const char* type, const uint32_t length, const std::string& data,
                                 const bool checksum) {
    std::vector<unsigned char> bytes;
    appendU32(bytes, length);
    bytes.insert(bytes.end(), type, type + 4);
    bytes.insert(bytes.end(), data.begin(), data.end());
    if (checksum) {
        // A chunk's checksum covers the type and the data but not the length, hence the four bytes
        // skipped at the front. The inner call with Z_NULL returns zlib's starting value.
        const uLong crc = crc32(crc32(0L, Z_NULL, 0), bytes.data() + 4, static_cast<uInt>(bytes.size() - 4));
        appendU32(bytes, static_cast<uint32_t>(crc));
    }
    return bytes;
}

// A consistent 3x3 picture with alpha, 3 * 3 * 4 = 36 bytes, so that each field checked by isEmpty
// differs from its empty value before the decoder runs.
Image junkImage() {
    Image image;
    image.width = 3;
    image.height = 3;
    image.hasAlpha = true;
    image.pixels.assign(36, 0xab);
    return image;
}

TEST(PngDecoderTest, EveryValidSuiteFileDecodesToItsSize) {
    ASSERT_TRUE(testdata::present(kSuite));
    const std::vector<std::string> names = suiteFiles(false);
    // Without a minimum the loop would pass without checking anything if the directory held no
    // matching files.
    ASSERT_GE(names.size(), 150u);
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        int width = 0;
        int height = 0;
        expectedSize(name, width, height);
        Image image;
        ASSERT_TRUE(PngDecoder::decodeFile(kSuite + name, image));
        EXPECT_EQ(image.width, width);
        EXPECT_EQ(image.height, height);
        EXPECT_EQ(image.hasAlpha, name != "PngSuite.png" && expectedAlpha(name));
        EXPECT_EQ(image.pixels.size(), static_cast<size_t>(width * height * image.bytesPerPixel()));
    }
}

TEST(PngDecoderTest, InterlacedFilesShowTheSamePictureAsTheirTwins) {
    ASSERT_TRUE(testdata::present(kSuite));
    int pairs = 0;
    for (const std::string& name : suiteFiles(false)) {
        // Regular names have 12 characters, with the interlace letter at index 3. The length test
        // also keeps the index within the name.
        if (name.size() != 12 || name[3] != 'i') {
            continue;
        }
        std::string twin = name;
        twin[3] = 'n';
        // Some interlaced files may have no plain counterpart; they are skipped, and the minimum
        // at the end makes sure that enough pairs were compared.
        if (!fs::exists(kSuite + twin)) {
            continue;
        }
        SCOPED_TRACE(name);
        Image interlaced;
        Image plain;
        ASSERT_TRUE(PngDecoder::decodeFile(kSuite + name, interlaced));
        ASSERT_TRUE(PngDecoder::decodeFile(kSuite + twin, plain));
        EXPECT_EQ(interlaced.width, plain.width);
        EXPECT_EQ(interlaced.height, plain.height);
        EXPECT_EQ(interlaced.hasAlpha, plain.hasAlpha);
        EXPECT_EQ(interlaced.pixels, plain.pixels);
        ++pairs;
    }
    // 15 bas* pairs of every colour type and depth, and 18 s* pairs of every size from 1 to 40.
    EXPECT_GE(pairs, 33);
}

// Values from an independent decoder of the same files.
TEST(PngDecoderTest, ExpandsEveryColourTypeToTheRightPixels) {
    struct Case {
        const char* file;
        int x, y;
        int r, g, b, a;  // a is -1 for an image without alpha
    };
    for (const Case c : {
             Case{"basn0g01.png", 0, 0, 255, 255, 255, -1},  // 1-bit grey
             Case{"basn0g01.png", 31, 0, 0, 0, 0, -1},
             Case{"basn0g02.png", 9, 0, 170, 170, 170, -1},  // 2-bit grey: 2 of 3 is 170
             Case{"basn0g08.png", 5, 7, 229, 229, 229, -1},
             Case{"basn0g16.png", 10, 3, 96, 96, 96, -1},
             Case{"basn2c16.png", 15, 15, 132, 132, 0, -1},
             Case{"basn3p02.png", 20, 20, 0, 0, 255, -1},  // 2-bit palette
             Case{"basn3p08.png", 17, 9, 0, 153, 0, -1},
             Case{"basn3p08.png", 31, 31, 255, 254, 255, -1},
             Case{"basn4a08.png", 12, 20, 90, 90, 90, 98},  // grey + alpha
             Case{"basn6a16.png", 10, 20, 255, 23, 0, 165},
             Case{"tbbn3p08.png", 0, 0, 255, 255, 255, 0},  // palette with tRNS
             Case{"tbbn3p08.png", 5, 20, 0, 164, 0, 255},
             Case{"tbbn0g04.png", 0, 0, 255, 255, 255, 0},  // grey with a transparent grey level
             Case{"tbbn0g04.png", 16, 16, 153, 153, 153, 255},
             Case{"tbrn2c08.png", 0, 0, 255, 255, 255, 0},  // RGB with a transparent colour
             Case{"tbrn2c08.png", 8, 4, 238, 238, 238, 255},
         }) {
        SCOPED_TRACE(std::string(c.file) + " at " + std::to_string(c.x) + "," + std::to_string(c.y));
        ASSERT_TRUE(testdata::present(kSuite + c.file));
        Image image;
        ASSERT_TRUE(PngDecoder::decodeFile(kSuite + c.file, image));
        // Fatal, because index 3 is read below only for images with alpha; without it, that byte
        // would belong to the next pixel or lie past the end.
        ASSERT_EQ(image.hasAlpha, c.a >= 0);
        // Pixels are stored row by row without padding. For basn4a08.png, 32 wide with alpha, the
        // pixel at 12,20 starts at (20 * 32 + 12) * 4 = 2608.
        const unsigned char* const pixel =
            image.pixels.data() + (static_cast<size_t>(c.y) * image.width + c.x) * image.bytesPerPixel();
        EXPECT_EQ(pixel[0], c.r);
        EXPECT_EQ(pixel[1], c.g);
        EXPECT_EQ(pixel[2], c.b);
        if (c.a >= 0) {
            EXPECT_EQ(pixel[3], c.a);
        }
    }
}

TEST(PngDecoderTest, RejectsEveryCorruptSuiteFile) {
    ASSERT_TRUE(testdata::present(kSuite));
    const std::vector<std::string> names = suiteFiles(true);
    ASSERT_GE(names.size(), 14u);
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        // A new log for each file, so the minimum of one message applies to every file and not to
        // the total.
        const QuietLog log;
        Image image = junkImage();
        EXPECT_FALSE(PngDecoder::decodeFile(kSuite + name, image));
        EXPECT_TRUE(isEmpty(image));
        EXPECT_GE(log.lines(), 1);
    }
}

TEST(PngDecoderTest, RejectsAFileCutAtAnyLength) {
    for (const char* const file : {"basn6a08.png", "basi3p02.png", "basn0g16.png", "tbrn2c08.png"}) {
        SCOPED_TRACE(file);
        ASSERT_TRUE(testdata::present(kSuite + file));
        const std::vector<unsigned char> whole = readFile(kSuite + file);
        Image image;
        // The complete file must decode first, otherwise the rejections below could have a cause
        // other than the cut. The log is silenced only afterwards, so an unexpected complaint here
        // stays visible.
        ASSERT_TRUE(PngDecoder::decode(whole.data(), whole.size(), image));
        const QuietLog log;
        // Runs from an empty buffer up to one byte short of the whole file, so cuts inside the
        // signature, chunk headers, data and checksums are all covered.
        for (size_t length = 0; length < whole.size(); ++length) {
            // A buffer of exactly the cut length, so that a read past it is a read past an allocation.
            const std::vector<unsigned char> cut(whole.begin(), whole.begin() + static_cast<long>(length));
            image = junkImage();
            EXPECT_FALSE(PngDecoder::decode(cut.data(), cut.size(), image)) << "cut at " << length;
            EXPECT_TRUE(isEmpty(image)) << "cut at " << length;
        }
    }
}

// A chunk that claims more bytes than the file holds would otherwise have the library allocate all of them
// before finding the file short; such files fail before decoding starts, whatever the chunk is.
TEST(PngDecoderTest, RefusesChunksThatRunPastTheEndBeforeDecoding) {
    ASSERT_TRUE(testdata::present(kSuite + "basn0g08.png"));
    const std::vector<unsigned char> whole = readFile(kSuite + "basn0g08.png");
    // The signature takes 8 bytes, and the header chunk has 13 bytes of data plus 12 for its
    // length, type and checksum. A chunk inserted at offset 33 therefore sits directly after the
    // header.
    const size_t afterHeader = 8 + 12 + 13;
    ASSERT_GT(whole.size(), afterHeader + 12);
    const std::vector<unsigned char> head(whole.begin(), whole.begin() + afterHeader);
    const std::vector<unsigned char> rest(whole.begin() + afterHeader, whole.end());
    // The closing IEND chunk has no data, so it is exactly the last 12 bytes.
    const std::vector<unsigned char> noEnd(whole.begin(), whole.end() - 12);
    // The zero byte that separates keyword and text is added as a char, because a string literal
    // would end at it. The total is 7 + 1 + 12 = 20, the length claimed by the text chunk that
    // fits.
    const std::string text = std::string("Comment") + '\0' + "fits exactly";
    struct Case {
        const char* what;
        std::vector<std::vector<unsigned char>> parts;
        bool decodes;
    };
    // The huge length stays below PNG's limit of 2^31 - 1, so it is wrong only in relation to the
    // file's size. The IEND that claims one byte needs 13 bytes and has 12, the smallest possible
    // overrun. Data after a complete IEND does not count, even if it looks like a huge chunk.
    const Case cases[] = {
        {"a text chunk that fits", {head, chunk("tEXt", 20, text, true), rest}, true},
        {"bytes after IEND", {whole, chunk("iTXt", 0x7ffffff0, "", false)}, true},
        {"a huge text chunk inside", {head, chunk("iTXt", 0x7ffffff0, text, true), rest}, false},
        {"an IEND one byte too long", {noEnd, chunk("IEND", 1, "", true)}, false},
        {"a huge chunk header last", {noEnd, chunk("iTXt", 0x7ffffff0, "", false)}, false},
        {"IEND missing", {noEnd}, false},
        {"IEND without its checksum", {noEnd, chunk("IEND", 0, "", false)}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<unsigned char> file;
        for (const auto& part : c.parts) {
            file.insert(file.end(), part.begin(), part.end());
        }
        const QuietLog log;
        Image image = junkImage();
        EXPECT_EQ(PngDecoder::decode(file.data(), file.size(), image), c.decodes);
        EXPECT_EQ(isEmpty(image), !c.decodes);
        // Looking for this message shows that the file was refused by the check on chunk lengths
        // and not by some later decoding error.
        EXPECT_EQ(log.mentions("the chunks run past the end of the file"), !c.decodes);
    }
}

TEST(PngDecoderTest, WrittenPicturesDecodeToTheSamePixels) {
    // The process id keeps test processes running at the same time from writing to the same file.
    const std::string path = testing::TempDir() + "png-round-trip-" + std::to_string(::getpid()) + ".png";
    struct Case {
        int width, height;
    };
    // Besides a single pixel, the sizes are not square and come in both orientations, so swapped
    // width and height or a wrong row length would show.
    for (const Case c : {Case{1, 1}, Case{7, 5}, Case{64, 3}, Case{3, 64}}) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        std::vector<unsigned char> rgba(static_cast<size_t>(c.width * c.height * 4));
        for (size_t i = 0; i < rgba.size(); ++i) {
            // The cast keeps the low eight bits: i = 8 gives 296 + 2 = 298, stored as 42. Alpha
            // varies along with the colours, so the comparison also fails if colours are
            // multiplied by alpha on the way.
            rgba[i] = static_cast<unsigned char>(i * 37 + i / 4);
        }
        ASSERT_TRUE(PngDecoder::writeRgba(path, c.width, c.height, rgba.data()));
        Image image;
        ASSERT_TRUE(PngDecoder::decodeFile(path, image));
        EXPECT_EQ(image.width, c.width);
        EXPECT_EQ(image.height, c.height);
        EXPECT_TRUE(image.hasAlpha);
        EXPECT_EQ(image.pixels, rgba);
    }
    fs::remove(path);
}

TEST(PngDecoderTest, WritingFailsCleanly) {
    const unsigned char pixel[4] = {1, 2, 3, 4};
    const std::string missingDirectory = testing::TempDir() + "no-such-directory/shot.png";
    const std::string valid = testing::TempDir() + "png-bad-size-" + std::to_string(::getpid()) + ".png";
    struct Case {
        std::string path;
        int width, height;
        const unsigned char* rgba;
    };
    // Each case breaks one condition and keeps the others valid: the directory, the width, the
    // height, then the pixel pointer.
    for (const Case& c : {Case{missingDirectory, 1, 1, pixel}, Case{valid, 0, 1, pixel},
                          Case{valid, 1, -1, pixel}, Case{valid, 1, 1, nullptr}}) {
        SCOPED_TRACE(c.path + " " + std::to_string(c.width) + "x" + std::to_string(c.height));
        const QuietLog log;
        EXPECT_FALSE(PngDecoder::writeRgba(c.path, c.width, c.height, c.rgba));
        EXPECT_FALSE(fs::exists(c.path));
        // Exactly one message per failure, so a problem is neither silent nor reported twice.
        EXPECT_EQ(log.lines(), 1);
    }
}

}  // namespace
