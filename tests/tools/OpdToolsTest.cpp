// Runs opdpack and opdview as the resource build and people do: PNG pictures go to OPD and back without a
// pixel changing, and bad input fails with the file's name and exit status 1.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <zlib.h>

#include "RunTool.h"
#include "engine/PngDecoder.h"
#include "graphics/OpdImage.h"
#include "graphics/OpdWriter.h"
#include "graphics/OpenOpd.h"
#include "support/Scratch.h"
#include "support/TestData.h"

namespace {

using testtools::runTool;
using testtools::toolPath;
using testtools::ToolRun;

// A folder of the test's own under the build tree, emptied first.
std::string scratch(const std::string& name) {
    return testscratch::folder("tools-scratch", "opd-" + name);
}

std::string suite(const std::string& name) {
    return testdata::pngSuiteFile(name).string();
}

std::string readBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

bool exists(const std::string& path) {
    return std::ifstream(path).good();
}

// What the game should see of a PNG: the engine decoder's pixels, RGB made opaque.
std::vector<unsigned char> rgbaOf(const engine::Image& image) {
    std::vector<unsigned char> rgba;
    for (size_t i = 0; i < image.pixels.size(); i += image.bytesPerPixel()) {
        rgba.insert(rgba.end(), image.pixels.begin() + i, image.pixels.begin() + i + 3);
        rgba.push_back(image.hasAlpha ? image.pixels[i + 3] : 0xFF);
    }
    return rgba;
}

// The type OPD images take: a palette for up to 256 colours, else RGB when opaque, else RGBA.
int expectedType(const std::vector<unsigned char>& rgba) {
    std::set<unsigned int> colours;
    bool opaque = true;
    for (size_t i = 0; i < rgba.size(); i += 4) {
        colours.insert(rgba[i] << 24 | rgba[i + 1] << 16 | rgba[i + 2] << 8 | rgba[i + 3]);
        opaque = opaque && rgba[i + 3] == 0xFF;
    }
    return colours.size() <= 256 ? OpenOpd::TYPE_INDEX : opaque ? OpenOpd::TYPE_RGB : OpenOpd::TYPE_RGBA;
}

TEST(OpdTools, PngToOpdToPngKeepsEveryPixel) {
    const std::string dir = scratch("round-trip");
    // RGB, RGBA, palettes, greys, grey with alpha, 16-bit samples (which the decoder reduces), interlacing
    // and every filter type.
    for (const char* name : {"basn2c08.png", "basn6a08.png", "basn3p08.png", "basn3p02.png", "basn0g01.png",
                             "basn0g08.png", "basn4a08.png", "basn2c16.png", "basn6a16.png", "basn0g16.png",
                             "basi6a08.png", "f04n2c08.png", "tbrn2c08.png"}) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(testdata::present(suite(name)));
        engine::Image original;
        ASSERT_TRUE(engine::PngDecoder::decodeFile(suite(name), original));
        const std::vector<unsigned char> expected = rgbaOf(original);

        // Into a folder that does not exist yet: the tools make it.
        const std::string opd = dir + "/opd/" + name + ".opd";
        const std::string png = dir + "/png/" + name;
        const ToolRun pack = runTool(toolPath("opdpack"), {suite(name), opd});
        ASSERT_EQ(pack.status, 0) << pack.output;
        EXPECT_EQ(pack.output, "");

        const ToolRun view = runTool(toolPath("opdview"), {opd, png});
        ASSERT_EQ(view.status, 0) << view.output;
        EXPECT_EQ(view.output, std::to_string(original.width) + "x" + std::to_string(original.height) +
                                   ", type " + std::to_string(expectedType(expected)) + "\n");

        // The game's own decoder sees the original's pixels...
        std::ifstream in(opd, std::ios::binary);
        const std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)),
                                               std::istreambuf_iterator<char>());
        const std::unique_ptr<OpdImage> image(OpenOpd::decode(bytes.data(), static_cast<int>(bytes.size())));
        ASSERT_NE(image, nullptr);
        ASSERT_NE(image->getPixels(), nullptr);
        ASSERT_EQ(image->getWidth(), original.width);
        ASSERT_EQ(image->getHeight(), original.height);
        EXPECT_EQ(std::vector<unsigned char>(image->getPixels(), image->getPixels() + image->getByteCount()),
                  expected);

        // ...and so does the PNG that opdview gives back.
        engine::Image back;
        ASSERT_TRUE(engine::PngDecoder::decodeFile(png, back));
        EXPECT_EQ(back.width, original.width);
        EXPECT_EQ(back.height, original.height);
        EXPECT_EQ(rgbaOf(back), expected);
    }
}

TEST(OpdTools, BadInputFailsNamingTheFileAndWritesNothing) {
    for (const char* name : {"PngSuite.LICENSE", "xcsn0g01.png", "xhdn0g08.png", "basn2c08.png"}) {
        ASSERT_TRUE(testdata::present(suite(name)));
    }
    const std::string dir = scratch("bad-input");
    // A picture wider than any OPD image may be: a 1x1 PNG whose header is made to claim 16385 columns.
    const unsigned char pixel[4] = {1, 2, 3, 4};
    ASSERT_TRUE(engine::PngDecoder::writeRgba(dir + "/pixel.png", 1, 1, pixel));
    std::string wide = readBytes(dir + "/pixel.png");
    const std::string width = {'\0', '\0', '\x40', '\x01'};
    wide.replace(16, 4, width);
    const uLong crc = crc32(0, reinterpret_cast<const Bytef*>(wide.data() + 12), 17);
    wide.replace(29, 4,
                 {static_cast<char>(crc >> 24), static_cast<char>(crc >> 16), static_cast<char>(crc >> 8),
                  static_cast<char>(crc)});
    std::ofstream(dir + "/wide.png", std::ios::binary) << wide;
    // An OPD file cut off inside its pixel data.
    ASSERT_EQ(runTool(toolPath("opdpack"), {suite("basn2c08.png"), dir + "/whole.opd"}).status, 0);
    const std::string bytes = readBytes(dir + "/whole.opd");
    std::ofstream(dir + "/cut.opd", std::ios::binary) << bytes.substr(0, bytes.size() / 2);

    // A type the game has no decoder for.
    const std::vector<unsigned char> type4 = OpdWriter::fromFilteredRows(1, 1, 4, {}, {0, 1, 2});
    std::ofstream(dir + "/type4.opd", std::ios::binary)
        .write(reinterpret_cast<const char*>(type4.data()), static_cast<std::streamsize>(type4.size()));

    struct Case {
        const char* tool;
        std::string input;
        const char* says;
    };
    for (const Case& c : {Case{"opdpack", suite("PngSuite.LICENSE"), "not a PNG file"},
                          Case{"opdpack", dir + "/missing.png", "No such file"},
                          Case{"opdpack", suite("xcsn0g01.png"), "damaged PNG"},
                          Case{"opdpack", suite("xhdn0g08.png"), "damaged PNG"},
                          Case{"opdpack", dir + "/wide.png", "damaged PNG"},
                          Case{"opdview", suite("basn2c08.png"), "not an OPD image"},
                          Case{"opdview", dir + "/missing.opd", "cannot be read"},
                          Case{"opdview", dir + "/cut.opd", "runs past the end"},
                          Case{"opdview", dir + "/type4.opd", "image type 4 has no pixels"}}) {
        SCOPED_TRACE(std::string(c.tool) + " " + c.input);
        const std::string output = dir + "/out";
        std::remove(output.c_str());
        const ToolRun run = runTool(toolPath(c.tool), {c.input, output});
        EXPECT_EQ(run.status, 1) << run.output;
        EXPECT_NE(run.output.find(c.input), std::string::npos) << run.output;
        EXPECT_NE(run.output.find(c.says), std::string::npos) << run.output;
        EXPECT_FALSE(exists(output));
    }
}

TEST(OpdTools, HelpAndWrongArgumentCounts) {
    struct Case {
        const char* tool;
        const char* usage;
    };
    for (const Case c : {Case{"opdpack", "usage: opdpack IN.png OUT.opd"},
                         Case{"opdview", "usage: opdview IN.opd OUT.png"}}) {
        SCOPED_TRACE(c.tool);
        for (const char* flag : {"--help", "-h"}) {
            const ToolRun help = runTool(toolPath(c.tool), {flag});
            EXPECT_EQ(help.status, 0);
            EXPECT_EQ(help.output.rfind(c.usage, 0), 0u) << help.output;
        }
        for (const std::vector<std::string>& arguments :
             {std::vector<std::string>{}, {"one"}, {"one", "two", "three"}}) {
            const ToolRun run = runTool(toolPath(c.tool), arguments);
            EXPECT_EQ(run.status, 2);
            EXPECT_NE(run.output.find("--help"), std::string::npos) << run.output;
        }
    }
}

}  // namespace
