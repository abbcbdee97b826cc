// Runs omfdpack as the resource build does and reads its fonts with the game's reader: the built
// base/1000.omfd has every character the game's texts use, on one baseline and standing apart, GBK text
// finds the same glyphs, and a mistake in a font JSON fails with the file and the field.
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "RunTool.h"
#include "data/InputStream.h"
#include "engine/PngDecoder.h"
#include "graphics/FontGL.h"
#include "graphics/MatrixChar.h"
#include "support/Scratch.h"

namespace {

using testtools::runTool;
using testtools::toolPath;
using testtools::ToolRun;

// Written by the resource build, so that build has to run before the tests that load this path.
const std::string kBuiltFont = std::string(QUARVEL_BINARY_DIR) + "/res/base/1000.omfd";
const std::string kFontJson = std::string(QUARVEL_SOURCE_DIR) + "/assets/font/font.json";
const std::string kDejaVu = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

std::string scratch(const std::string& name) {
    return testscratch::folder("tools-scratch", "omfd-" + name);
}

// A file that cannot be opened reads as an empty string, not as an error, so callers need another
// check, such as the tool's exit status or the glyph count.
std::string readText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

void writeText(const std::string& path, const std::string& text) {
    // The stream is a temporary, destroyed at the end of the statement, so the file is flushed and
    // closed before a tool is started on it.
    std::ofstream(path, std::ios::binary) << text;
}

std::unique_ptr<FontGL> loadFont(const std::string& path) {
    // The bytes and the stream over them last only until the return, so the font must have read
    // all it needs inside its constructor.
    const std::string bytes = readText(path);
    InputStream in;
    in.open(bytes.data(), static_cast<int>(bytes.size()));
    return std::make_unique<FontGL>(in);
}

// The character code the game's texts give a UTF-8 character: its bytes packed big-endian.
int codeOf(const std::string& utf8) {
    unsigned code = 0;
    for (const char byte : utf8) {
        // The cast keeps bytes from 0x80 up from being sign-extended over the bytes already
        // packed. For é the bytes C3 A9 give 0xC3A9; for — the bytes E2 80 94 give 0xE28094.
        code = code << 8 | static_cast<unsigned char>(byte);
    }
    return static_cast<int>(code);
}

// Covers code points up to U+FFFF, three bytes at most; the callers here stop at U+00FF.
std::string utf8Of(unsigned codePoint) {
    std::string bytes;
    if (codePoint < 0x80) {
        bytes += static_cast<char>(codePoint);
    } else if (codePoint < 0x800) {
        // The lead byte takes the bits above the low six and the next byte takes those six: U+00E9
        // gives C0 | 3 = C3, then 80 | 29 = A9.
        bytes += static_cast<char>(0xC0 | codePoint >> 6);
        bytes += static_cast<char>(0x80 | (codePoint & 0x3F));
    } else {
        bytes += static_cast<char>(0xE0 | codePoint >> 12);
        bytes += static_cast<char>(0x80 | (codePoint >> 6 & 0x3F));
        bytes += static_cast<char>(0x80 | (codePoint & 0x3F));
    }
    return bytes;
}

// The UTF-8 characters of a text, one string each.
std::vector<std::string> charactersOf(const std::string& text) {
    std::vector<std::string> characters;
    for (size_t at = 0; at < text.size();) {
        const unsigned char lead = static_cast<unsigned char>(text[at]);
        // The lead byte alone decides the length, so the text must be valid UTF-8 and start on a
        // character boundary. The length is at least 1, so the loop always moves on, and substr
        // stops at the end of the text if the last character is cut short.
        const size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
        characters.push_back(text.substr(at, length));
        at += length;
    }
    return characters;
}

// Where a glyph's ink lies, in matrix rows (top row 0) and columns; all -1 for a blank glyph.
struct Ink {
    int top = -1;
    int bottom = -1;
    int left = -1;
    int right = -1;
};

Ink inkOf(MatrixChar& glyph) {
    const std::vector<unsigned char> pixels = glyph.getPixelData();
    const int size = glyph.getMatrixSize();
    Ink ink;
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            // Four bytes a pixel with alpha last: in a 32-pixel matrix, column 5 of row 2 has its
            // alpha at (2 * 32 + 5) * 4 + 3 = 279. Any alpha above zero counts as ink, even the
            // faintest edge pixel.
            if (pixels[static_cast<size_t>((y * size + x) * 4 + 3)] == 0) {
                continue;
            }
            // Rows are visited from the top, so the first inked row stays as top and the latest
            // one becomes bottom. Columns start over in each row, so left and right need a minimum
            // and a maximum; left must test for -1 first, or the minimum would stay at -1.
            ink.top = ink.top < 0 ? y : ink.top;
            ink.bottom = y;
            ink.left = ink.left < 0 ? x : std::min(ink.left, x);
            ink.right = std::max(ink.right, x);
        }
    }
    return ink;
}

// What the game's texts hold besides ASCII, Latin-1 and Latin Extended-A.
const char* const kPunctuation = "‘’‚“”„–—…•€†‡‰‹›™−";

TEST(Omfdpack, BuiltFontHasEveryCharacterOfTheGamesTexts) {
    const std::unique_ptr<FontGL> font = loadFont(kBuiltFont);
    ASSERT_GT(font->getGlyphCount(), 0) << kBuiltFont;
    std::vector<std::string> wanted;
    for (unsigned codePoint = 0x20; codePoint <= 0x7E; ++codePoint) {
        wanted.push_back(utf8Of(codePoint));
    }
    // Latin-1 and Latin Extended-A: the letters of the languages written in Latin script across Europe.
    for (unsigned codePoint = 0xA0; codePoint <= 0x17F; ++codePoint) {
        wanted.push_back(utf8Of(codePoint));
    }
    // The replacement character, which the game draws for every character the font lacks.
    wanted.push_back(utf8Of(0xFFFD));
    for (const std::string& character : charactersOf(kPunctuation)) {
        wanted.push_back(character);
    }
    for (const std::string& character : wanted) {
        const int code = codeOf(character);
        MatrixChar* const glyph = font->checkMatrixChar(code);
        EXPECT_EQ(glyph->getUTFID(), code) << "'" << character << "' draws as the fallback";
        EXPECT_EQ(glyph->getMatrixSize(), 32) << character;
    }
    EXPECT_GE(inkOf(*font->checkMatrixChar('A')).top, 0);
    EXPECT_LT(inkOf(*font->checkMatrixChar(' ')).top, 0);
    // About the height of the daily note's lines on a 640-pixel-wide screen.
    EXPECT_GE(font->getLineHeight(), 22);
    EXPECT_LE(font->getLineHeight(), 28);
    EXPECT_EQ(font->getFontSize() / 3, 7);
}

// The resource build and a by-hand run agree, and the game's font needs no glyph cut to fit its matrix.
TEST(Omfdpack, GameFontFitsItsMatrixAndBuildsTheSameEachTime) {
    const std::string out = scratch("again") + "/1000.omfd";
    const ToolRun run = runTool(toolPath("omfdpack"), {kFontJson, out});
    ASSERT_EQ(run.status, 0) << run.output;
    // The output holds stderr as well as stdout, so a single warning about a cut or absent glyph
    // fails here.
    EXPECT_EQ(run.output, "") << "warnings for the game's own font";
    // Compared byte for byte although the two output paths differ, so the tool may not put a time
    // or its output path into the file.
    EXPECT_EQ(readText(out), readText(kBuiltFont));
}

TEST(Omfdpack, GlyphsShareOneBaselineAndDescendersGoBelowIt) {
    const std::unique_ptr<FontGL> font = loadFont(kBuiltFont);
    const int baseline = inkOf(*font->checkMatrixChar('x')).bottom;
    ASSERT_GT(baseline, 0);
    for (const char* onBaseline : {"H", "a", "m", "0", "é", "É", "Ü", "Ł", "Ő", "ž"}) {
        EXPECT_EQ(inkOf(*font->checkMatrixChar(codeOf(onBaseline))).bottom, baseline) << onBaseline;
    }
    for (const char* descender : {"g", "p", "y", "ç", "ą", "ş"}) {
        EXPECT_GT(inkOf(*font->checkMatrixChar(codeOf(descender))).bottom, baseline) << descender;
    }
    // Accents stand above the capitals they sit on, inside the matrix.
    const int capital = inkOf(*font->checkMatrixChar('E')).top;
    const int accented = inkOf(*font->checkMatrixChar(codeOf("É"))).top;
    EXPECT_LT(accented, capital);
    EXPECT_GE(accented, 0);
}

// The advance ends at the rightmost ink, so only blank columns on a glyph's left part it from the one
// before.
TEST(Omfdpack, LettersStandApart) {
    const std::unique_ptr<FontGL> font = loadFont(kBuiltFont);
    // Starts after the space, which has no ink and so no left column to check.
    for (unsigned codePoint = 0x21; codePoint <= 0x7E; ++codePoint) {
        MatrixChar* const glyph = font->checkMatrixChar(static_cast<int>(codePoint));
        const Ink ink = inkOf(*glyph);
        EXPECT_GE(ink.left, 1) << static_cast<char>(codePoint) << " touches the glyph before it";
        // Ink in columns 1 to 9 must give an advance of 10. The next glyph's matrix then starts
        // right after that ink, and its own blank column 0 makes the gap.
        EXPECT_EQ(glyph->getCharWidth(), ink.right + 1) << static_cast<char>(codePoint);
    }
    MatrixChar* const l = font->checkMatrixChar('l');
    const Ink ink = inkOf(*l);
    EXPECT_GE(ink.left, 1);
    // A difference of 3 allows at most four columns of ink.
    EXPECT_LE(ink.right - ink.left, 3) << "an l is a thin stroke";
}

TEST(Omfdpack, GbkTextFindsTheSameGlyphs) {
    const std::string dir = scratch("gbk");
    // Here "fonts" is a single path; the missing-font case further down gives a list, so both
    // forms are covered.
    writeText(dir + "/font.json", R"({"fonts": ")" + kDejaVu + R"(", "pixelSize": 16, "matrixSize": 16,
        "fontSize": 16, "halfHeight": 9, "baseline": 13, "ranges": ["0x41"], "extra": "·—é’…‚"})");
    const ToolRun run = runTool(toolPath("omfdpack"), {dir + "/font.json", dir + "/test.omfd"});
    ASSERT_EQ(run.status, 0) << run.output;
    const std::unique_ptr<FontGL> font = loadFont(dir + "/test.omfd");
    // One character from "ranges" and six from "extra".
    ASSERT_EQ(font->getGlyphCount(), 7);
    struct Case {
        const char* character;
        int gbk;  // 0 where GBK has no such character
    };
    // Only the first entry spells out Case: the loop takes the list's element type from it, and
    // the plain braces after it follow.
    for (const Case c : {Case{"A", 0x41},
                         {"·", 0xA1A4},
                         {"—", 0xA1AA},
                         {"é", 0xA8A6},
                         {"’", 0xA1AF},
                         {"…", 0xA1AD},
                         {"‚", 0}}) {
        MatrixChar* const glyph = font->checkMatrixChar(codeOf(c.character));
        // Stops here if the character is absent; otherwise both lookups could return the fallback
        // and the pointer comparison below would pass for nothing.
        ASSERT_EQ(glyph->getUTFID(), codeOf(c.character)) << c.character;
        EXPECT_EQ(glyph->getGBKID(), c.gbk) << c.character;
        if (c.gbk != 0) {
            // Compares pointers: both codes must lead to the same glyph object, not to two that
            // look alike.
            EXPECT_EQ(font->checkMatrixChar(c.gbk), glyph) << c.character << " by its GBK code";
        }
    }
}

// A matrix too small for the pixel size still gives a font, cut, and says which glyphs lost ink; a
// character the TrueType font lacks is left out (the game draws its fallback) with a word too.
TEST(Omfdpack, GlyphsThatDoNotFitAreCutWithAWarning) {
    const std::string dir = scratch("cut");
    // Three outcomes in one run: the full stop fits, the g is cut, and 中 is not in the font.
    writeText(dir + "/font.json", R"({"fonts": ")" + kDejaVu + R"(", "pixelSize": 22, "matrixSize": 16,
        "fontSize": 22, "halfHeight": 13, "baseline": 14, "ranges": ["0x2E", "0x67", "0x4E2D"]})");
    const ToolRun run = runTool(toolPath("omfdpack"), {dir + "/font.json", dir + "/cut.omfd"});
    // Cut and absent glyphs are only warnings, so the exit status stays 0.
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_NE(run.output.find("'g' (U+0067) does not fit the 16x16 matrix"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("no '中' (U+4E2D)"), std::string::npos) << run.output;
    EXPECT_EQ(run.output.find("U+002E"), std::string::npos) << "the full stop fits: " << run.output;
    const std::unique_ptr<FontGL> font = loadFont(dir + "/cut.omfd");
    EXPECT_EQ(font->getGlyphCount(), 2);
    // Row 15 is the last of the 16 rows.
    EXPECT_EQ(inkOf(*font->checkMatrixChar('g')).bottom, 15) << "the descender runs to the matrix edge";
}

TEST(Omfdpack, BadSourcesFailWithTheFileAndTheField) {
    const std::string dir = scratch("bad");
    // The fields shared by most cases, all valid, so that a case fails only for the one thing it
    // gets wrong. The matrix size case spells out its own set because it has to change one of
    // them.
    const std::string good = R"("pixelSize": 16, "matrixSize": 16, "fontSize": 16, "halfHeight": 9,
        "baseline": 13)";
    struct Case {
        const char* what;
        std::string json;
        std::string named;  // what the message must name
    };
    // The backwards range stands second, after a good one, so the message must give the index of
    // the entry at fault and not just the first. 0x110000 is one past the last Unicode code point,
    // 0x10FFFF.
    const std::vector<Case> cases = {
        {"missing font file",
         R"({"fonts": ["/nowhere/a.ttf", "/nowhere/b.ttf"], )" + good + R"(, "ranges": ["0x41"]})",
         "/nowhere/b.ttf"},
        {"matrix not a multiple of 8",
         R"({"fonts": ")" + kDejaVu +
             R"(", "pixelSize": 16, "matrixSize": 20, "fontSize": 16, "halfHeight": 9, "baseline": 13,
             "ranges": ["0x41"]})",
         "matrixSize: 20 is not a multiple of 8"},
        {"range backwards",
         R"({"fonts": ")" + kDejaVu + "\", " + good + R"(, "ranges": ["0x20", "0x7E-0x20"]})", "ranges[1]"},
        {"range not a number", R"({"fonts": ")" + kDejaVu + "\", " + good + R"(, "ranges": ["0x2G-0x30"]})",
         "ranges[0]"},
        {"range past Unicode", R"({"fonts": ")" + kDejaVu + "\", " + good + R"(, "ranges": ["0x110000"]})",
         "ranges[0]"},
        {"extra not a string", R"({"fonts": ")" + kDejaVu + "\", " + good + R"(, "ranges": [], "extra": 5})",
         "extra"},
        {"field missing", R"({"fonts": ")" + kDejaVu + R"(", "pixelSize": 16, "ranges": ["0x41"]})",
         "matrixSize"},
        {"unknown key", R"({"fonts": ")" + kDejaVu + "\", " + good + R"(, "ranges": ["0x41"], "size": 3})",
         "size: unknown key"},
        {"not JSON", "{\"fonts\": ", "not valid JSON"},
    };
    for (const Case& c : cases) {
        const std::string json = dir + "/font.json";
        const std::string out = dir + "/font.omfd";
        writeText(json, c.json);
        const ToolRun run = runTool(toolPath("omfdpack"), {json, out});
        // Exactly 1, not just nonzero: a tool killed by a signal reports 128 plus the signal and
        // fails here.
        EXPECT_EQ(run.status, 1) << c.what << ": " << run.output;
        EXPECT_NE(run.output.find(json), std::string::npos) << c.what << ": " << run.output;
        EXPECT_NE(run.output.find(c.named), std::string::npos) << c.what << ": " << run.output;
        // The cases share one output path and none may create it, so a file left by one case also
        // fails those after it.
        EXPECT_FALSE(std::filesystem::exists(out)) << c.what;
    }

    const ToolRun missing = runTool(toolPath("omfdpack"), {dir + "/absent.json", dir + "/font.omfd"});
    EXPECT_EQ(missing.status, 1);
    EXPECT_NE(missing.output.find(dir + "/absent.json"), std::string::npos) << missing.output;

    const ToolRun help = runTool(toolPath("omfdpack"), {"--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_NE(help.output.find("usage: omfdpack"), std::string::npos) << help.output;
}

// A line of the game's font as the renderer lays it out (each glyph's bottom-left at the pen, the pen moving
// on by the advance), for people to look at.
TEST(Omfdpack, SampleLineIsWrittenForPeopleToLookAt) {
    const std::unique_ptr<FontGL> font = loadFont(kBuiltFont);
    const std::vector<std::string> lines = {
        "The quick brown fox jumps over the lazy dog. 0123456789",
        "“Café” – naïve façade — 42 € … ‘quotes’ • ÀÉÎÕÜ ßøå",
        "Łódź żółć Œuvre ŠĐČĆŽ ğış Őő Ŵŷ ĳ ŉ ſ — lacking: \xEF\xBF\xBD",
        "Daily note: you popped 1,250 blocks today! (+15% bonus)",
    };
    const int width = 640;
    const int lineHeight = font->getLineHeight();
    const int size = 32;
    const int height = lineHeight * static_cast<int>(lines.size()) + size;
    std::vector<unsigned char> canvas(static_cast<size_t>(width * height * 4), 0);
    for (size_t i = 0; i < canvas.size(); i += 4) {
        canvas[i] = 24;
        canvas[i + 1] = 32;
        canvas[i + 2] = 64;
        canvas[i + 3] = 255;
    }
    int penY = size;
    for (const std::string& line : lines) {
        int penX = 4;
        for (const std::string& character : charactersOf(line)) {
            const int code = codeOf(character);
            MatrixChar* const glyph = font->checkMatrixChar(code);
            const std::vector<unsigned char> pixels = glyph->getPixelData();
            const int side = glyph->getMatrixSize();
            for (int y = 0; y < side; ++y) {
                for (int x = 0; x < side; ++x) {
                    const int cx = penX + x;
                    const int cy = penY - side + y;
                    if (cx < 0 || cx >= width || cy < 0 || cy >= height ||
                        pixels[static_cast<size_t>((y * side + x) * 4 + 3)] == 0) {
                        continue;
                    }
                    std::fill_n(canvas.begin() + (cy * width + cx) * 4, 3, 255);
                }
            }
            penX += code == ' ' ? font->getFontSize() / 3 : glyph->getCharWidth();
        }
        EXPECT_LE(penX, width) << line << " does not fit a 640-pixel line";
        penY += lineHeight;
    }
    const std::string path = std::string(QUARVEL_BINARY_DIR) + "/screenshots/font-sample.png";
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    EXPECT_TRUE(engine::PngDecoder::writeRgba(path, width, height, canvas.data()));
}

}  // namespace
