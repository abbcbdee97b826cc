/*
 * Feeds InputStream short hand-made byte arrays and scratch files, then checks the value read, the
 * position and the overrun flag. Most tests are tables that open a new stream for each case, so
 * one failed read cannot affect the next. The rule they pin down is that a read which does not fit
 * moves to the end of the stream and stays there. The file tests write their own resource root and
 * capture the log, since a failed open is reported only there.
 */
#include "data/InputStream.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/FileUtils.h"
#include "engine/Log.h"
#include "support/TestWorld.h"

namespace {

// The length is passed explicitly, so zero bytes count as data; an empty vector opens with length
// 0.
InputStream streamOf(const std::vector<unsigned char>& bytes) {
    InputStream in;
    in.open(reinterpret_cast<const char*>(bytes.data()), static_cast<int>(bytes.size()));
    return in;
}

std::vector<unsigned char> readBytes(InputStream& in, int n) {
    // readBuf hands over a new array that the caller must delete. It is null when n does not fit,
    // so callers here ask only for bytes that are present.
    const std::unique_ptr<char[]> block(in.readBuf(n));
    return std::vector<unsigned char>(block.get(), block.get() + n);
}

}  // namespace

TEST(InputStream, ReadsBigEndianValues) {
    struct Case {
        std::vector<unsigned char> bytes;
        int intValue;
        int (*read)(InputStream&);
    };
    const auto readInt = [](InputStream& in) { return in.readInt(); };
    const auto readShort = [](InputStream& in) { return in.readShort(); };
    const auto readChar = [](InputStream& in) { return static_cast<int>(in.readChar()); };
    const auto readBool = [](InputStream& in) { return static_cast<int>(in.readBool()); };
    // The high byte comes first: FF FF FF FE is -2 and 80 00 is -32768, both signed. A char is
    // unsigned, so FF is 255, and any byte but 0 reads as true, so 02 gives 1.
    const std::vector<Case> cases = {
        {{0x00, 0x00, 0x00, 0x01}, 1, readInt},
        {{0xFF, 0xFF, 0xFF, 0xFE}, -2, readInt},
        {{0x80, 0x00, 0x00, 0x00}, INT32_MIN, readInt},
        {{0x80, 0x00}, -32768, readShort},
        {{0x7F, 0xFF}, 32767, readShort},
        {{0xFF}, 255, readChar},
        {{0x02}, 1, readBool},
        {{0x00}, 0, readBool},
    };
    for (const Case& c : cases) {
        InputStream in = streamOf(c.bytes);
        EXPECT_EQ(c.read(in), c.intValue);
        // Nothing left over shows that each read took exactly its own width.
        EXPECT_EQ(in.available(), 0);
    }

    // 3F 80 00 00 is the IEEE float 1.0. Then come a two-byte length of 3 with "abc", a length of
    // 0, and the byte 9, which is read correctly only if the empty string took just its two length
    // bytes.
    InputStream in = streamOf({0x3F, 0x80, 0x00, 0x00, 0x00, 0x03, 0x61, 0x62, 0x63, 0x00, 0x00, 0x09});
    EXPECT_EQ(in.readFloat(), 1.0f);
    EXPECT_EQ(in.readUTF(), "abc");
    EXPECT_EQ(in.readUTF(), "");
    EXPECT_EQ(in.readChar(), 9);
}

TEST(InputStream, SizeCountsReadBytesAndOpenAppends) {
    InputStream in = streamOf({0x00, 0x01});
    EXPECT_EQ(in.readShort(), 1);
    in.open("\x00\x02", 2);
    // A negative length adds nothing, so the size is 2 + 2 + 0 = 4, with the two bytes already
    // read still counted.
    in.open("\x05", -1);
    EXPECT_EQ(in.getSize(), 4);
    EXPECT_EQ(in.getPosition(), 2);
    EXPECT_EQ(in.readShort(), 2);
}

TEST(InputStream, ReadsPastTheEndYieldZerosAndStopAtTheEnd) {
    struct Case {
        const char* what;
        std::vector<unsigned char> bytes;
        int expected;
        int (*read)(InputStream&);
    };
    // Bytes that are missing count as zeros at the low end: 12 alone gives the short 0x1200, and
    // 12 34 gives the int 0x12340000.
    const std::vector<Case> cases = {
        {"char on empty", {}, 0, [](InputStream& in) { return static_cast<int>(in.readChar()); }},
        {"bool on empty", {}, 0, [](InputStream& in) { return static_cast<int>(in.readBool()); }},
        {"short, one byte left", {0x12}, 0x1200, [](InputStream& in) { return in.readShort(); }},
        {"int, two bytes left", {0x12, 0x34}, 0x12340000, [](InputStream& in) { return in.readInt(); }},
        {"float on empty", {}, 0, [](InputStream& in) { return static_cast<int>(in.readFloat()); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        InputStream in = streamOf(c.bytes);
        EXPECT_EQ(c.read(in), c.expected);
        EXPECT_EQ(in.getPosition(), in.getSize());
        // A second read must give 0 as well, without moving the position beyond the size.
        EXPECT_EQ(c.read(in), 0);
        EXPECT_EQ(in.getPosition(), in.getSize());
    }
}

TEST(InputStream, HostileStringLengthsGiveAnEmptyStringAndEndTheRead) {
    struct Case {
        const char* what;
        std::vector<unsigned char> bytes;
    };
    // The length is signed, so FF FF is -1 and not 65535. A length of 3 with two bytes left gives
    // no partial string, and those two bytes are skipped too.
    const std::vector<Case> cases = {
        {"negative length", {0xFF, 0xFF, 0x41, 0x42}},
        {"length -32768", {0x80, 0x00, 0x41}},
        {"one byte too long", {0x00, 0x03, 0x41, 0x42}},
        {"length cut in half", {0x00}},
        {"empty stream", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        InputStream in = streamOf(c.bytes);
        EXPECT_EQ(in.readUTF(), "");
        EXPECT_EQ(in.available(), 0);
        EXPECT_TRUE(in.isOverrun());
        EXPECT_EQ(in.readInt(), 0);
    }
}

TEST(InputStream, ABlockPastTheEndGivesNothingAndEndsTheRead) {
    struct Case {
        int n;
        bool given;
        int availableAfter;
    };
    // From three bytes, taking 2 leaves 1 and taking 0 leaves all 3. A negative count is refused
    // just as one that is too large, and a refusal drops the rest of the stream.
    for (const Case c : {Case{2, true, 1}, Case{3, true, 0}, Case{0, true, 3}, Case{4, false, 0},
                         Case{0x7FFFFFFF, false, 0}, Case{-5, false, 0}}) {
        SCOPED_TRACE(c.n);
        InputStream in = streamOf({0x01, 0x02, 0x03});
        const std::unique_ptr<char[]> block(in.readBuf(c.n));
        EXPECT_EQ(block != nullptr, c.given);
        EXPECT_EQ(in.available(), c.availableAfter);
        EXPECT_EQ(in.isOverrun(), !c.given);

        // The same block left where it lies obeys the same bounds.
        InputStream inPlace = streamOf({0x01, 0x02, 0x03});
        EXPECT_EQ(inPlace.readInPlace(c.n) != nullptr, c.given);
        EXPECT_EQ(inPlace.available(), c.availableAfter);
        EXPECT_EQ(inPlace.isOverrun(), !c.given);
    }
    // An empty block of an empty stream is there all the same.
    InputStream empty;
    const std::unique_ptr<char[]> none(empty.readBuf(0));
    // Null means refused, so even a block of no bytes needs a pointer that is not null.
    EXPECT_NE(none, nullptr);
    EXPECT_NE(empty.readInPlace(0), nullptr);
    EXPECT_FALSE(empty.isOverrun());
    InputStream in = streamOf({0x01, 0x02, 0x03});
    EXPECT_EQ(readBytes(in, 2), (std::vector<unsigned char>{0x01, 0x02}));
    EXPECT_EQ(in.readChar(), 3);
    EXPECT_FALSE(in.isOverrun()) << "reading exactly to the end is not an overrun";
    EXPECT_EQ(in.readChar(), 0);
    EXPECT_TRUE(in.isOverrun());

    InputStream inPlace = streamOf({0x01, 0x02, 0x03});
    EXPECT_EQ(inPlace.readChar(), 1);
    // The block starts at the current position, after the byte already read. It lies in the
    // stream's own storage, so it is not deleted here and needs the stream to stay alive.
    const unsigned char* const rest = inPlace.readInPlace(2);
    ASSERT_NE(rest, nullptr);
    EXPECT_EQ(std::vector<unsigned char>(rest, rest + 2), (std::vector<unsigned char>{0x02, 0x03}));
    EXPECT_FALSE(inPlace.isOverrun());
}

// Files in a scratch resource root of the test's own; no engine.
class InputStreamFile : public testworld::WorldTest {
protected:
    testworld::Options worldOptions() const override {
        testworld::Options options;
        options.engine = false;
        options.resources = root_.string();
        return options;
    }
    void SetUp() override {
        // worldOptions hands root_ to the world, so the path and its folder must be ready before
        // the base SetUp opens it.
        root_ = std::filesystem::path(QUARVEL_BINARY_DIR) / "InputStreamFile";
        std::filesystem::create_directories(root_ / "base");
        ASSERT_NO_FATAL_FAILURE(WorldTest::SetUp());
        engine::Log::setSink([this](const std::string&, const std::string& line) { log_.push_back(line); });
    }
    void TearDown() override {
        // The sink captures this fixture, so it is removed first; the files go last, once the
        // world that uses them is closed.
        engine::Log::setSink(nullptr);
        WorldTest::TearDown();
        std::filesystem::remove_all(root_);
    }
    void writeFile(const std::string& name, const std::string& content) {
        // Binary mode and an explicit size keep zero bytes and line ends exactly as given.
        FILE* file = std::fopen((root_ / name).string().c_str(), "wb");
        ASSERT_NE(file, nullptr);
        std::fwrite(content.data(), 1, content.size(), file);
        std::fclose(file);
    }

    std::filesystem::path root_;
    std::vector<std::string> log_;
};

TEST_F(InputStreamFile, OpenLoadsAWholeFileOrLogsItsFullPath) {
    writeFile("base/empty.data", "");
    // The explicit length of 2 keeps the leading zero byte, which would otherwise end the string.
    // Read as a short, 00 2A is 42.
    writeFile("base/two.data", std::string("\x00\x2A", 2));
    struct Case {
        const char* name;
        int size;
        bool logged;
    };
    // An empty file is logged just like a missing one; only a file with content opens silently.
    for (const Case c :
         {Case{"base/missing.data", 0, true}, {"base/empty.data", 0, true}, {"base/two.data", 2, false}}) {
        SCOPED_TRACE(c.name);
        log_.clear();
        InputStream in;
        in.open(c.name);
        EXPECT_EQ(in.getSize(), c.size);
        const std::string expected = "open file error !：：" + engine::FileUtils::fullPathForFilename(c.name);
        EXPECT_EQ(log_, c.logged ? std::vector<std::string>{expected} : std::vector<std::string>{});
    }

    InputStream in = streamOf({0x01});
    // A failed open leaves the stream as it was, and the next file is appended: 1 + 0 + 2 = 3
    // bytes, read back in that order.
    in.open("base/missing.data");
    in.open("base/two.data");
    EXPECT_EQ(in.getSize(), 3);
    EXPECT_EQ(in.readChar(), 1);
    EXPECT_EQ(in.readShort(), 42);
}

TEST_F(InputStreamFile, AFullPathOpensTheSameFileAsItsResourceName) {
    writeFile("base/two.data", std::string("\x00\x2A", 2));
    const std::string fullPath = engine::FileUtils::fullPathForFilename("base/two.data");
    ASSERT_EQ(fullPath.front(), '/');
    // Resolving a path that is already full must return it unchanged, or opening by full path
    // would look in the wrong place.
    EXPECT_EQ(engine::FileUtils::fullPathForFilename(fullPath), fullPath);
    InputStream in;
    in.open(fullPath.c_str());
    EXPECT_EQ(in.readShort(), 42);
}
