// The bitmap font end to end: wide-string decoding and editing, font files made by FontWriter and read
// back by FontGL (glyph lookup, advances, upright rows, the fallback glyph, every damaged file the reader
// mends), and the glyph textures it makes in a headless GL context.
#include "graphics/FontGL.h"

#include <GLES2/gl2.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "data/InputStream.h"
#include "engine/Backend.h"
#include "engine/FileUtils.h"
#include "engine/Log.h"
#include "graphics/FontWriter.h"
#include "graphics/MatrixChar.h"
#include "graphics/TextureChar.h"
#include "graphics/WString.h"
#include "support/TestWorld.h"

namespace {

using Bytes = std::vector<unsigned char>;
using Rows = std::vector<std::string>;

// Reads through size() and charAt, as outside callers do, so a comparison on the result checks the
// count and the values together.
std::vector<int> codesOf(const WString& text) {
    std::vector<int> codes;
    for (int i = 0; i < text.size(); ++i) {
        codes.push_back(text.charAt(i));
    }
    return codes;
}

// A glyph's pixels as rows of '#' and '.', top row first, each pixel checked to be pure ink or blank.
Rows inkRows(MatrixChar* glyph) {
    const Bytes pixels = glyph->getPixelData();
    const int size = glyph->getMatrixSize();
    // The checks here are EXPECT ones because a function that returns a value cannot hold a fatal
    // ASSERT. Each pixel takes four bytes, so a 16-pixel glyph gives 16 * 16 * 4 = 1024.
    EXPECT_EQ(pixels.size(), static_cast<size_t>(size * size * 4));
    Rows rows(static_cast<size_t>(size), std::string(static_cast<size_t>(size), '.'));
    for (int row = 0; row < size; ++row) {
        for (int column = 0; column < size; ++column) {
            // Pixels run row by row with no gaps: in a 16-pixel glyph, row 1, column 2 starts at
            // byte (16 + 2) * 4 = 72.
            const unsigned char* p = &pixels[static_cast<size_t>((row * size + column) * 4)];
            // Alpha counts as much as colour: ink is 255 in all four bytes and blank is 0 in all
            // four. Anything between fails the check below and goes into the rows as '.'.
            const bool ink = p[0] == 255 && p[1] == 255 && p[2] == 255 && p[3] == 255;
            EXPECT_TRUE(ink || (p[0] == 0 && p[1] == 0 && p[2] == 0 && p[3] == 0))
                << "pixel " << column << "," << row;
            rows[static_cast<size_t>(row)][static_cast<size_t>(column)] = ink ? '#' : '.';
        }
    }
    return rows;
}

// Text rows padded with blanks to a full size x size matrix, to compare with inkRows.
Rows padded(Rows rows, int size) {
    // Rows missing at the bottom arrive as empty strings and are then widened like the rest, so
    // {"#"} at size 16 becomes one '#' with fifteen dots and fifteen rows of dots. Rows or columns
    // beyond the size are cut off.
    rows.resize(static_cast<size_t>(size));
    for (std::string& row : rows) {
        row.resize(static_cast<size_t>(size), '.');
        for (char& c : row) {
            // inkRows knows only '#' and '.', so any other character in a drawing, a space for
            // instance, has to compare as blank.
            c = c == '#' ? '#' : '.';
        }
    }
    return rows;
}

// Captures the engine's log for the life of the object.
class LogCapture {
public:
    // The sink holds a pointer to this object, so the object must stay where it was built while it
    // captures. Create it before the code whose lines are wanted; earlier lines are not collected.
    LogCapture() {
        engine::Log::setSink(
            [this](const std::string& tag, const std::string& line) { lines_.push_back(tag + ": " + line); });
    }
    // The sink must go before lines_ does, or a later log line would write into a dead vector. It
    // is replaced by an empty one, not by whatever was set before, so captures do not nest.
    ~LogCapture() { engine::Log::setSink({}); }
    const std::vector<std::string>& lines() const { return lines_; }

private:
    std::vector<std::string> lines_;
};

// Font files live in a scratch resource root of the test's own, opened by their resource name.
class FontFiles : public testworld::WorldTest {
protected:
    testworld::Options worldOptions() const override {
        testworld::Options options;
        options.engine = false;
        // root_ is empty until SetUp fills it, so these options carry a usable path only when
        // asked for after that.
        options.resources = root_.string();
        return options;
    }

    void SetUp() override {
        // The directory takes the test's name, so tests run side by side in separate processes do
        // not touch each other's files. The suite's name is not part of it: two fixtures here with
        // a test of the same name would share a directory.
        root_ = std::filesystem::path(QUARVEL_BINARY_DIR) / "font-scratch" /
                ::testing::UnitTest::GetInstance()->current_test_info()->name();
        // Clears what a run that stopped before TearDown may have left. The base directory is made
        // here because fopen in load creates files but no directories.
        std::filesystem::remove_all(root_);
        std::filesystem::create_directories(root_ / "base");
        // Comes last because worldOptions reads root_, which has to be set by the time the base
        // class asks for its options.
        ASSERT_NO_FATAL_FAILURE(WorldTest::SetUp());
    }

    void TearDown() override {
        // The reverse of SetUp: the world is taken down first, while its resource directory still
        // exists.
        WorldTest::TearDown();
        std::filesystem::remove_all(root_);
    }

    // Writes the bytes as base/<name> and loads the font from there.
    std::unique_ptr<FontGL> load(const Bytes& bytes, const std::string& name = "test.omfd") {
        // One name serves two views of the file: it is written under root_ directly, and the font
        // opens it by the resource name alone, which works because root_ is the world's resource
        // root.
        const std::string resource = "base/" + name;
        FILE* file = std::fopen((root_ / resource).string().c_str(), "wb");
        EXPECT_NE(file, nullptr);
        if (file) {
            EXPECT_EQ(std::fwrite(bytes.data(), 1, bytes.size(), file), bytes.size());
            // Closing flushes the buffered bytes, so it has to happen before the FontGL
            // constructor below opens the same file.
            std::fclose(file);
        }
        return std::make_unique<FontGL>(resource.c_str());
    }

    std::unique_ptr<FontGL> load(const FontWriter& writer) { return load(writer.bytes()); }

    std::filesystem::path root_;
};

// The same, with a current GL context for the glyph textures.
class FontTextures : public FontFiles {
protected:
    testworld::Options worldOptions() const override {
        // Starts from the parent's options to keep the scratch resource root, then switches the
        // engine on for its GL context.
        testworld::Options options = FontFiles::worldOptions();
        options.engine = true;
        options.width = 64;
        options.height = 64;
        options.renderer = false;
        return options;
    }

    // The texture's pixels as GL holds them, read through a framebuffer: rows in upload order.
    // The glyph's own size x size texels, top row first, wherever in its texture they lie.
    static Bytes readTexture(const TextureChar* glyph, int size) {
        const unsigned int texture = glyph->getTexture();
        const AtlasSlot& slot = glyph->getSlot();
        // With a page, the glyph lies in a shared atlas and its texels start kBorder inside its
        // cell; the border must be stepped over or the comparison would be shifted. Without a
        // page, reading starts at the texture's corner.
        const int x = slot.page ? slot.cellX + TextureAtlas::kBorder : 0;
        const int y = slot.page ? slot.cellY + TextureAtlas::kBorder : 0;
        GLuint framebuffer = 0;
        // GLES2 has no call that reads a texture back directly, so the texture is attached to a
        // temporary framebuffer and read from there. Deleting the framebuffer leaves the texture
        // alive.
        glGenFramebuffers(1, &framebuffer);
        glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
        EXPECT_EQ(glCheckFramebufferStatus(GL_FRAMEBUFFER), static_cast<GLenum>(GL_FRAMEBUFFER_COMPLETE));
        // The filler is neither 0 nor 255, so if glReadPixels writes nothing the result cannot
        // pass for blank or inked pixels.
        Bytes pixels(static_cast<size_t>(size * size * 4), 0x5A);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(x, y, size, size, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glDeleteFramebuffers(1, &framebuffer);
        return pixels;
    }
};

// A code is the character's own bytes packed with the first one highest, not its Unicode number:
// E4 B8 AD becomes 0xE4B8AD. A four-byte code fills all 32 bits, so as an int it is negative,
// hence the casts from unsigned.
TEST(WStringTest, DecodesUtf8AndGbkIntoPackedCodes) {
    struct Case {
        const char* name;
        Bytes bytes;
        std::vector<int> codes;
    };
    const Case cases[] = {
        {"ASCII", {'A', 'b'}, {0x41, 0x62}},
        {"three-byte UTF-8 then ASCII", {0xE4, 0xB8, 0xAD, 0x41}, {0xE4B8AD, 0x41}},
        {"GBK pair", {0xD6, 0xD0}, {0xD6D0}},
        {"two-byte UTF-8", {0xC3, 0xA9, 'x'}, {0xC3A9, 'x'}},
        {"four-byte UTF-8", {0xF0, 0x9F, 0x98, 0x80, 'z'}, {static_cast<int>(0xF09F9880u), 'z'}},
        {"lone lead byte reads '0' past the end", {0xE4}, {0xE430}},
        // A cut sequence never matches its long form: it falls apart into two-byte codes.
        {"cut three-byte sequence", {0xE4, 0xB8}, {0xE4B8}},
        {"cut four-byte sequence", {0xF0, 0x9F, 0x98}, {0xF09F, 0x9830}},
        {"empty", {}, {}},
    };
    for (const Case& c : cases) {
        const std::string bytes(c.bytes.begin(), c.bytes.end());
        const WString text(bytes);
        EXPECT_EQ(codesOf(text), c.codes) << c.name;
        // The byte string must equal the input even for a cut sequence: the lone E4 decodes to
        // 0xE430, yet the '0' that fills the code does not show up in the saved bytes.
        EXPECT_EQ(text.getSaveStr(), bytes) << c.name;
        // Reading one past the end or before the start gives 0, which lets callers look ahead
        // without checking the range first.
        EXPECT_EQ(text.charAt(text.size()), 0) << c.name;
        EXPECT_EQ(text.charAt(-1), 0) << c.name;
    }
}

TEST(WStringTest, AppendAndEraseEditCodesAndBytesSideBySide) {
    WString text(std::string("ab"));
    text.append(0x63);
    EXPECT_EQ(codesOf(text), (std::vector<int>{0x61, 0x62, 0x63}));
    EXPECT_EQ(text.getSaveStr(), "abc");

    // The copy is taken before the erase and compared after it, to show that the two texts do not
    // share their lists.
    const WString copy = text;
    text.erase(0);
    EXPECT_EQ(codesOf(text), (std::vector<int>{0x62, 0x63}));
    EXPECT_EQ(text.getSaveStr(), "bc");
    EXPECT_EQ(codesOf(copy), (std::vector<int>{0x61, 0x62, 0x63}));

    // Out of range: nothing changes.
    text.erase(2);
    text.erase(-1);
    EXPECT_EQ(codesOf(text), (std::vector<int>{0x62, 0x63}));
    EXPECT_EQ(text.getSaveStr(), "bc");

    // A wide code goes on the list whole and on the byte string as the bytes it packs, so a text rebuilt
    // code by code reads back as it was; erasing it takes all of its bytes.
    text.append(0xE4B8AD);
    text.append(0xC3A9);
    // This code is negative as an int, so append has to take its four bytes out correctly in spite
    // of the sign.
    text.append(static_cast<int>(0xF09F9880u));
    text.append('d');
    EXPECT_EQ(codesOf(text),
              (std::vector<int>{0x62, 0x63, 0xE4B8AD, 0xC3A9, static_cast<int>(0xF09F9880u), 'd'}));
    // The literal is split before the final d because a hex escape takes every hex digit that
    // follows: "\x80d" would be read as one escape.
    EXPECT_EQ(text.getSaveStr(),
              "bc\xE4\xB8\xAD\xC3\xA9\xF0\x9F\x98\x80"
              "d");
    EXPECT_EQ(codesOf(WString(text.getSaveStr())), codesOf(text));
    // Positions count codes, not bytes. Code 3 is 0xC3A9, and its two bytes start at offset 5,
    // after two single bytes and one three-byte character.
    text.erase(3);
    EXPECT_EQ(codesOf(text), (std::vector<int>{0x62, 0x63, 0xE4B8AD, static_cast<int>(0xF09F9880u), 'd'}));
    EXPECT_EQ(text.getSaveStr(),
              "bc\xE4\xB8\xAD\xF0\x9F\x98\x80"
              "d");
    text.erase(2);
    EXPECT_EQ(text.getSaveStr(),
              "bc\xF0\x9F\x98\x80"
              "d");

    // Both the list and the byte string must be emptied, or the next append would leave them out
    // of step.
    text.clear();
    EXPECT_EQ(text.size(), 0);
    EXPECT_EQ(text.getSaveStr(), "");
    text.append('q');
    EXPECT_EQ(codesOf(text), (std::vector<int>{'q'}));
    EXPECT_EQ(text.getSaveStr(), "q");
}

// The expected bytes are spelled out by hand, so the format is pinned without help from FontGL; if
// writer and reader changed together, the round-trip tests could still pass while existing font
// files stopped loading.
TEST(FontWriterTest, WritesTheFormatBigEndianWithRowsBottomUp) {
    FontWriter writer(8, 20, 9);
    // One bit stands for one pixel, the leftmost in the highest bit: "#......." is 0x80 and
    // ".......#" is 0x01. The two corners differ, so a flip in either direction would change the
    // bytes.
    writer.add(FontGlyph::fromText(0xE4B8AD, 0xD6D0, {"#.......", "", "", "", "", "", "", ".......#"}));
    const Bytes expected = {
        0x00, 0x00, 0x00, 0x08,                 // matrix size
        20,   9,                                // font size, half height
        0x00, 0x00, 0x00, 0x01,                 // glyph count
        0x00, 0xE4, 0xB8, 0xAD,                 // UTF id
        0xD6, 0xD0,                             // GBK id
        0x00, 0x08,                             // data length
        0x01, 0,    0,    0,    0, 0, 0, 0x80,  // bottom row first
    };
    EXPECT_EQ(writer.bytes(), expected);
    // 4 bytes of UTF id, 2 of GBK id, 2 of length and 8 rows of one byte each; the 10-byte header
    // is not counted.
    EXPECT_EQ(writer.recordSize(), 16);
}

// The widest row decides: in the first case "#........#" has its last ink in column 9, so the
// advance is 10, though the row below ends at column 2. A blank glyph still advances by 1, not 0.
TEST(MatrixCharTest, AdvanceIsOnePastTheRightmostInk) {
    struct Case {
        const char* name;
        int size;
        Rows rows;
        int advance;
    };
    const Case cases[] = {
        {"ink up to column 9 of 16", 16, {"", "#........#", "###"}, 10},
        {"blank glyph", 16, {}, 1},
        {"ink in column 0 only", 16, {"", "", "#"}, 1},
        {"ink in the last column", 16, {"...............#"}, 16},
        {"ink in the last column of a 24 matrix, bottom row",
         24,
         {"", "", "", "", "", "", "", "", "", "", "", "",
          "", "", "", "", "", "", "", "", "", "", "", "#......................#"},
         24},
    };
    for (const Case& c : cases) {
        FontWriter writer(c.size, 20, 10);
        writer.add(FontGlyph::fromText('A', 0, c.rows));
        // The font is read from a stream over memory, so this test needs neither a file nor the
        // world fixture. bytes outlives the constructor call that reads the stream.
        InputStream in;
        const Bytes bytes = writer.bytes();
        in.open(reinterpret_cast<const char*>(bytes.data()), static_cast<int>(bytes.size()));
        FontGL font(in);
        MatrixChar* glyph = font.checkMatrixChar('A');
        EXPECT_EQ(inkRows(glyph), padded(c.rows, c.size)) << c.name;
        EXPECT_EQ(glyph->getCharWidth(), c.advance) << c.name;
    }
}

TEST(MatrixCharTest, FallbackIsAFilledSixteenSquare) {
    MatrixChar fallback;
    // Both ids are 0, and the tests below rely on that: getUTFID() == 0 is how they tell the
    // fallback from a glyph of the font.
    EXPECT_EQ(fallback.getUTFID(), 0);
    EXPECT_EQ(fallback.getGBKID(), 0);
    EXPECT_EQ(inkRows(&fallback), Rows(16, std::string(16, '#')));
    EXPECT_EQ(fallback.getCharWidth(), 16);
}

// The UTF ids of all glyphs are tried before any GBK id. Code 0xD6D0 shows it: glyph 0 carries it
// as GBK id and comes first in the file, yet glyph 1 is expected because it has it as UTF id.
// Among equal ids the earlier glyph wins.
TEST_F(FontFiles, LooksUpByUtfIdFirstThenGbkIdInFileOrder) {
    FontWriter writer(16, 20, 10);
    writer.add(FontGlyph::fromText(0x41, 0xD6D0, {"#"}));   // 0: UTF 'A', GBK D6D0
    writer.add(FontGlyph::fromText(0xD6D0, 0x42, {".#"}));  // 1: UTF D6D0, GBK 'B'
    writer.add(FontGlyph::fromText(0x41, 0x43, {"..#"}));   // 2: a second 'A', never found by 'A'
    writer.add(FontGlyph::fromText(0x44, 0x43, {"...#"}));  // 3: GBK 'C' again, after glyph 2
    const std::unique_ptr<FontGL> font = load(writer);
    ASSERT_EQ(font->getGlyphCount(), 4);
    EXPECT_EQ(font->getFontSize(), 20);
    EXPECT_EQ(font->getLineHeight(), 20);

    struct Case {
        int code;
        const char* topRow;  // tells which glyph was found
    };
    // Each glyph has its only ink in a different column of the top row, so that one row is enough
    // to name the glyph found.
    for (const Case& c : {Case{0x41, "#"}, {0xD6D0, ".#"}, {0x42, ".#"}, {0x43, "..#"}, {0x44, "...#"}}) {
        EXPECT_EQ(inkRows(font->checkMatrixChar(c.code))[0], padded({c.topRow}, 16)[0]) << std::hex << c.code;
    }
}

// The file stores rows bottom up and the reader has to turn them back. The drawing differs top
// from bottom and left from right, so a glyph left upside down or mirrored would not match.
TEST_F(FontFiles, GlyphsComeBackUprightAsDrawn) {
    const Rows drawn = {"################",
                        "#..............#",
                        "#.#............#",
                        "#..##",
                        "#....###",
                        "",
                        "",
                        "",
                        "",
                        "",
                        "",
                        "",
                        "",
                        "",
                        "",
                        ".......#########"};
    FontWriter writer(16, 20, 10);
    writer.add(FontGlyph::fromText('R', 0, drawn));
    const std::unique_ptr<FontGL> font = load(writer);
    EXPECT_EQ(inkRows(font->checkMatrixChar('R')), padded(drawn, 16));
}

TEST_F(FontFiles, MissingCodesShareTheFallbackGlyph) {
    FontWriter writer(16, 20, 10);
    // Both ids are 'A', so none of the codes looked up below, 0 included, can match this glyph by
    // its GBK id.
    writer.add(FontGlyph::fromText('A', 'A', {"#"}));
    const std::unique_ptr<FontGL> font = load(writer);
    // The pointers are compared, not just the pixels: every missing code must give the same
    // object, not a new square for each lookup.
    MatrixChar* const first = font->checkMatrixChar(0xE4B8AD);
    ASSERT_NE(first, font->checkMatrixChar('A'));
    EXPECT_EQ(font->checkMatrixChar(0x7A), first);
    EXPECT_EQ(font->checkMatrixChar(0), first);
    EXPECT_EQ(first->getUTFID(), 0);
    EXPECT_EQ(first->getMatrixSize(), 16);
    EXPECT_EQ(inkRows(first), Rows(16, std::string(16, '#')));
}

// A font that carries the replacement character U+FFFD draws it for every code it lacks, instead of the
// filled square; its own glyphs are found as before, the replacement mark by its own code too.
TEST_F(FontFiles, MissingCodesTakeTheFontsReplacementMarkWhereItHasOne) {
    FontWriter writer(16, 20, 10);
    writer.add(FontGlyph::fromText('A', 'A', {"#"}));
    // 0xEFBFBD is U+FFFD in this code form, its UTF-8 bytes EF BF BD packed together.
    writer.add(FontGlyph::fromText(0xEFBFBD, 0, {".#.", "#.#", ".#."}));
    writer.add(FontGlyph::fromText(0xEFBFBD, 0, {"###"}));  // a second one is never found
    const std::unique_ptr<FontGL> font = load(writer);
    MatrixChar* const mark = font->checkMatrixChar(0xEFBFBD);
    ASSERT_EQ(mark->getUTFID(), 0xEFBFBD);
    EXPECT_EQ(inkRows(mark), padded({".#.", "#.#", ".#."}, 16));
    // The codes cover each length, from one byte to four, with the four-byte one negative as an
    // int, and 0. In such a font a missing code no longer gives a glyph with id 0.
    for (const int code : {0xE4B8AD, 0x7A, 0xD0B6, static_cast<int>(0xF09F9880u), 0}) {
        EXPECT_EQ(font->checkMatrixChar(code), mark) << std::hex << code;
    }
    EXPECT_EQ(font->checkMatrixChar('A')->getUTFID(), 'A');
}

TEST_F(FontFiles, AMissingFileGivesAnEmptyFontAndALogLine) {
    // Declared before the font, because the line is logged while the constructor runs.
    const LogCapture log;
    FontGL font("base/none.omfd");
    EXPECT_EQ(font.getGlyphCount(), 0);
    EXPECT_EQ(font.checkMatrixChar('A')->getUTFID(), 0);
    EXPECT_EQ(font.checkMatrixChar('A')->getMatrixSize(), 16);
    // Exactly one line, although two lookups have followed: opening reports the failure and the
    // lookups add nothing. The line names the full path, not just the resource name.
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_NE(log.lines()[0].find("open file error"), std::string::npos) << log.lines()[0];
    EXPECT_NE(log.lines()[0].find((root_ / "base/none.omfd").string()), std::string::npos) << log.lines()[0];
}

// A font of three 16-pixel glyphs made by the writer, then cut or patched. Each record is 8 + 32 bytes.
TEST_F(FontFiles, DamagedFilesAreMendedOrRejected) {
    const Rows a = {"#", "##", "###"};
    const Rows b = {"####", "", "", "", "", "", "", "", "", "", "", "", "", "", "#......#", "########"};
    const Rows c = {"...#", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "...#"};
    FontWriter writer(16, 20, 10);
    writer.add(FontGlyph::fromText('a', 0, a));
    writer.add(FontGlyph::fromText('b', 0, b));
    writer.add(FontGlyph::fromText('c', 0, c));
    const Bytes good = writer.bytes();
    const size_t header = FontWriter::kHeaderSize;
    const size_t record = static_cast<size_t>(writer.recordSize());
    // 10 + 3 * 40 = 130 bytes. The offsets used for patching below all rest on this layout, so the
    // test stops here if it does not hold.
    ASSERT_EQ(good.size(), header + 3 * record);
    // Where glyph i's record and its data length start.
    const auto recordAt = [&](size_t i) { return header + i * record; };
    // The length follows the 4-byte UTF id and the 2-byte GBK id. For glyph b the record starts at
    // 50 and the length at 56.
    const auto lengthAt = [&](size_t i) { return recordAt(i) + 6; };
    // Stores the low 16 bits, high byte first, so -1 goes in as FF FF and the reader has to see it
    // as negative.
    const auto setShort = [](Bytes& bytes, size_t at, int v) {
        bytes[at] = static_cast<unsigned char>((v >> 8) & 0xFF);
        bytes[at + 1] = static_cast<unsigned char>(v & 0xFF);
    };
    const auto setInt = [](Bytes& bytes, size_t at, uint32_t v) {
        for (int k = 0; k < 4; ++k) {
            bytes[at + static_cast<size_t>(k)] = static_cast<unsigned char>(v >> (24 - 8 * k));
        }
    };
    const auto cut = [&](size_t size) { return Bytes(good.begin(), good.begin() + static_cast<long>(size)); };
    // Glyph b stored with `length` bytes of data: its first bytes (bottom rows) kept, the rest dropped
    // or padded with `extra` bytes of 0xFF that the reader must skip.
    const auto restated = [&](int length, size_t kept, size_t extra) {
        // Only glyph b changes, so glyph c shows whether the reader found the next record. With
        // length 40, all 32 bytes kept and 8 added, c moves from offset 90 to 98; with length 4
        // and 4 kept, it moves to 62.
        Bytes bytes = good;
        setShort(bytes, lengthAt(1), length);
        const auto dataStart = bytes.begin() + static_cast<long>(recordAt(1) + 8);
        bytes.erase(dataStart + static_cast<long>(kept), dataStart + 32);
        // The position is worked out again from begin(), because erase invalidates iterators from
        // the erased place onward.
        bytes.insert(bytes.begin() + static_cast<long>(recordAt(1) + 8 + kept), extra, 0xFF);
        return bytes;
    };
    // Four bytes are two rows of 16 pixels, and the bottom rows come first in the file. So the two
    // lowest rows survive and the "####" at the top is lost.
    const Rows bBottomTwoRows = {"", "", "", "", "", "", "",         "",
                                 "", "", "", "", "", "", "#......#", "########"};
    const Rows blank;

    // The length of glyphs is also the glyph count the font must report. logged tells damage the
    // reader reports from damage it mends silently, such as a wrong data length inside the file.
    struct Case {
        const char* name;
        Bytes bytes;
        std::vector<Rows> glyphs;  // what 'a', 'b', 'c' hold, in order; fewer: the rest are missing
        bool logged;
    };
    const auto withMatrixSize = [&](uint32_t size) {
        Bytes bytes = good;
        setInt(bytes, 0, size);
        return bytes;
    };
    const auto withCount = [&](uint32_t count) {
        Bytes bytes = good;
        // The count sits at offset 6, after the 4-byte matrix size and the two single bytes for
        // font size and half height.
        setInt(bytes, 6, count);
        return bytes;
    };
    // The bad sizes fail for different reasons: 12 is not a multiple of 8, 0 and -16 are not
    // positive, and 264 is above the largest accepted size, 256. The cut at recordAt(2) + 8 + 31
    // is byte 129 of 130, so one missing byte is enough to lose the last glyph, while the complete
    // ones before it stay.
    const Case cases[] = {
        {"intact", good, {a, b, c}, false},
        {"header cut short", cut(7), {}, true},
        {"header only", cut(header), {}, true},
        {"matrix size 12", withMatrixSize(12), {}, true},
        {"matrix size 0", withMatrixSize(0), {}, true},
        {"matrix size -16", withMatrixSize(static_cast<uint32_t>(-16)), {}, true},
        {"matrix size 264", withMatrixSize(264), {}, true},
        {"count of 2 billion stops at the end", withCount(0x7FFFFFFF), {a, b, c}, true},
        {"count of 4 reads the 3 there are", withCount(4), {a, b, c}, true},
        {"negative count", withCount(0xFFFFFFFF), {}, true},
        {"count of 2 leaves the third unread", withCount(2), {a, b}, false},
        {"third record cut in its bitmap", cut(recordAt(2) + 8 + 31), {a, b}, true},
        {"third record cut in its header", cut(recordAt(2) + 5), {a, b}, true},
        {"short data length: padded blank", restated(4, 4, 0), {a, bBottomTwoRows, c}, false},
        {"long data length: cut, the rest skipped", restated(40, 32, 8), {a, b, c}, false},
        {"zero data length", restated(0, 0, 0), {a, blank, c}, false},
        {"negative data length counts as 0", restated(-1, 0, 0), {a, blank, c}, false},
        {"data length past the end", restated(0x7FFF, 32, 0), {a}, true},
    };
    int index = 0;
    for (const Case& k : cases) {
        // A new capture for each case, made before the font, so that a line logged for one case
        // cannot count for the next.
        const LogCapture log;
        const std::unique_ptr<FontGL> font = load(k.bytes, "damaged" + std::to_string(index++) + ".omfd");
        EXPECT_EQ(font->getGlyphCount(), static_cast<int>(k.glyphs.size())) << k.name;
        EXPECT_EQ(!log.lines().empty(), k.logged) << k.name;
        // All three codes are looked up in every case; those past the expected glyphs must give
        // the fallback, not a half-read glyph.
        for (size_t i = 0; i < 3; ++i) {
            MatrixChar* const glyph = font->checkMatrixChar('a' + static_cast<int>(i));
            if (i < k.glyphs.size()) {
                EXPECT_EQ(glyph->getUTFID(), 'a' + static_cast<int>(i)) << k.name;
                EXPECT_EQ(inkRows(glyph), padded(k.glyphs[i], 16)) << k.name << ", glyph " << i;
            } else {
                EXPECT_EQ(glyph->getUTFID(), 0) << k.name << ", glyph " << i << " should be the fallback";
                EXPECT_EQ(glyph->getMatrixSize(), 16) << k.name;
            }
        }
    }
}

// A 256-pixel bitmap takes 256 * 256 / 8 = 8192 bytes, which still fits the signed 16-bit length
// field. The full row also checks that an advance of 256 is not squeezed into a byte, where it
// would wrap to 0.
TEST_F(FontFiles, TheLargestMatrixSizeIsAccepted) {
    FontWriter writer(256, 20, 10);
    writer.add(FontGlyph::fromText('W', 0, {"", std::string(256, '#')}));
    const std::unique_ptr<FontGL> font = load(writer);
    ASSERT_EQ(font->getGlyphCount(), 1);
    MatrixChar* const glyph = font->checkMatrixChar('W');
    EXPECT_EQ(glyph->getMatrixSize(), 256);
    EXPECT_EQ(inkRows(glyph)[1], std::string(256, '#'));
    EXPECT_EQ(glyph->getCharWidth(), 256);
}

TEST_F(FontTextures, GlyphTexturesAreMadeOnceAndHoldTheUprightGlyph) {
    const Rows drawn = {"#########", "#", "#", "#.....#", "", "", "", "", "", "", "", "", "", "", "", "##"};
    FontWriter writer(16, 20, 11);
    writer.add(FontGlyph::fromText('F', 0, drawn));
    std::unique_ptr<FontGL> font = load(writer);

    TextureChar* const glyph = font->getTextureChar('F');
    ASSERT_NE(glyph, nullptr);
    EXPECT_EQ(font->getTextureChar('F'), glyph);
    EXPECT_EQ(glyph->getID(), 'F');
    EXPECT_EQ(glyph->getCharW(), 9);
    EXPECT_EQ(font->getCharW('F'), 9);
    // Twice the half height of 11, not the font size of 20; the two are chosen to differ so that a
    // mix-up would show.
    EXPECT_EQ(glyph->getCharH(), 22);
    EXPECT_EQ(glyph->getWidth(), 16);
    EXPECT_EQ(glyph->getHeight(), 16);
    ASSERT_NE(glyph->getTexture(), 0u);
    EXPECT_EQ(glIsTexture(glyph->getTexture()), GL_TRUE);
    EXPECT_EQ(readTexture(glyph, 16), font->checkMatrixChar('F')->getPixelData());

    // Another code has a cell of its own in the same atlas page, so text draws with the pictures around it.
    TextureChar* const other = font->getTextureChar('G');
    EXPECT_NE(other, glyph);
    EXPECT_EQ(other->getTexture(), glyph->getTexture());
    // Packs both cell coordinates into one number, so cells that differ in only one of them still
    // compare as different.
    EXPECT_NE(other->getSlot().cellX * 10000 + other->getSlot().cellY,
              glyph->getSlot().cellX * 10000 + glyph->getSlot().cellY);
    // Making a second glyph must not move or replace the first, since callers may keep the
    // pointer.
    EXPECT_EQ(font->getTextureChar('F'), glyph);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));

    // The font owns its glyphs: the page goes with the last of them.
    const unsigned int texture = glyph->getTexture();
    font.reset();
    EXPECT_EQ(glIsTexture(texture), GL_FALSE);
}

// The font's matrix is 8 pixels but the fallback's is 16, so width and advance come from the
// fallback, while the height of 10 still comes from the font, twice its half height of 5.
TEST_F(FontTextures, MissingCodesDrawAsTheFallbackWithAdvanceSixteen) {
    FontWriter writer(8, 20, 5);
    writer.add(FontGlyph::fromText('A', 0, {"#"}));
    const std::unique_ptr<FontGL> font = load(writer);
    for (const int code : {0xE4B8AD, 0x7A, 0xD6D0}) {
        TextureChar* const glyph = font->getTextureChar(code);
        // The texture glyph keeps the code that was asked for, unlike the fallback MatrixChar
        // behind it, whose id is 0.
        EXPECT_EQ(glyph->getID(), code);
        EXPECT_EQ(glyph->getCharW(), 16) << std::hex << code;
        EXPECT_EQ(glyph->getWidth(), 16);
        EXPECT_EQ(glyph->getCharH(), 10);
        EXPECT_EQ(readTexture(glyph, 16), Bytes(16 * 16 * 4, 255)) << std::hex << code;
    }
    EXPECT_EQ(font->getCharW('A'), 1);
    EXPECT_EQ(font->getTextureChar('A')->getWidth(), 8);
}

// The advance is the font size divided by 3 and rounded down: 20 gives 6, 2 gives 0, 255 gives 85.
// Neither ink nor absence matters: a filled 16-pixel space would otherwise advance by 16, and so
// would the fallback for a missing one.
TEST_F(FontTextures, TheSpaceAdvancesAThirdOfTheFontSize) {
    struct Case {
        const char* name;
        int fontSize;
        bool inFont;
        Rows rows;
        int advance;
    };
    const Case cases[] = {
        {"blank space, size 20", 20, true, {}, 6},
        {"inked space, size 20", 20, true, Rows(16, std::string(16, '#')), 6},
        {"space missing from the font", 20, false, {}, 6},
        {"size 2", 2, true, {"#"}, 0},
        {"size 255", 255, true, {"#"}, 85},
    };
    for (const Case& c : cases) {
        FontWriter writer(16, c.fontSize, 10);
        // Where the case wants no space, the font holds 'x' instead, so it is not empty and only
        // the space is missing.
        writer.add(FontGlyph::fromText(c.inFont ? ' ' : 'x', 0, c.rows));
        const std::unique_ptr<FontGL> font = load(writer);
        EXPECT_EQ(font->getCharW(' '), c.advance) << c.name;
    }
}

}  // namespace
