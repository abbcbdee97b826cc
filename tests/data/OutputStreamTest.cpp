/*
 * Pins the byte layout that OutputStream produces and shows that InputStream reads the same fields
 * back. A table compares single writes with their exact bytes, a longer sequence goes through both
 * classes, and the last test copies into buffers with a limit below and above the content.
 */
#include "data/OutputStream.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "data/InputStream.h"

namespace {

// The caller owns the buffer, so it is sized from getSize before getBuf fills it. The result is
// unsigned so that a byte such as 0xFF compares equal to the 255 in the tables.
std::vector<unsigned char> bytesOf(const OutputStream& out) {
    std::vector<char> bytes(static_cast<size_t>(out.getSize()));
    out.getBuf(bytes.data(), static_cast<unsigned>(bytes.size()));
    return std::vector<unsigned char>(bytes.begin(), bytes.end());
}

}  // namespace

TEST(OutputStream, WritesBigEndianValues) {
    struct Case {
        const char* what;
        std::function<void(OutputStream&)> write;
        std::vector<unsigned char> bytes;
    };
    // Arguments wider than their field keep the low bits: 0x18000 written as a short leaves
    // 0x8000, and 0x102 written as a bool leaves 0x02.
    const std::vector<Case> cases = {
        {"int 1", [](OutputStream& o) { o.writeInt(1); }, {0x00, 0x00, 0x00, 0x01}},
        {"int -2", [](OutputStream& o) { o.writeInt(-2); }, {0xFF, 0xFF, 0xFF, 0xFE}},
        {"short, low 16 bits", [](OutputStream& o) { o.writeShort(0x18000); }, {0x80, 0x00}},
        {"short -1", [](OutputStream& o) { o.writeShort(-1); }, {0xFF, 0xFF}},
        {"float 1.0", [](OutputStream& o) { o.writeFloat(1.0f); }, {0x3F, 0x80, 0x00, 0x00}},
        {"UTF abc", [](OutputStream& o) { o.writeUTF("abc"); }, {0x00, 0x03, 0x61, 0x62, 0x63}},
        {"UTF empty", [](OutputStream& o) { o.writeUTF(""); }, {0x00, 0x00}},
        {"bool 1", [](OutputStream& o) { o.writeBool(1); }, {0x01}},
        {"bool, low byte", [](OutputStream& o) { o.writeBool(0x102); }, {0x02}},
        {"char", [](OutputStream& o) { o.writeChar(255); }, {0xFF}},
        {"raw block", [](OutputStream& o) { o.writeBuf("\x01\x00\x02", 3); }, {0x01, 0x00, 0x02}},
        {"negative block", [](OutputStream& o) { o.writeBuf("\x01", -1); }, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        OutputStream out;
        c.write(out);
        EXPECT_EQ(bytesOf(out), c.bytes);
    }
}

TEST(OutputStream, ReadsBackInWriteOrder) {
    OutputStream out;
    out.writeInt(-2);
    out.writeUTF("héllo");
    out.writeShort(-32768);
    out.writeFloat(-0.25f);
    out.writeBool(1);
    // As a signed 16-bit length 40000 would read back as -25536. The int written after the string
    // shows whether the reader is still at the right offset.
    out.writeUTF(std::string(40000, 'x'));
    out.writeInt(7);

    std::vector<char> bytes(static_cast<size_t>(out.getSize()));
    out.getBuf(bytes.data(), static_cast<unsigned>(bytes.size()));
    InputStream in;
    in.open(bytes.data(), static_cast<int>(bytes.size()));
    EXPECT_EQ(in.readInt(), -2);
    EXPECT_EQ(in.readUTF(), "héllo");
    EXPECT_EQ(in.readShort(), -32768);
    EXPECT_EQ(in.readFloat(), -0.25f);
    EXPECT_TRUE(in.readBool());
    // Cut at the longest length a reader accepts, so the fields after it survive.
    EXPECT_EQ(in.readUTF(), std::string(32767, 'x'));
    EXPECT_EQ(in.readInt(), 7);
    EXPECT_EQ(in.available(), 0);
}

TEST(OutputStream, GetBufCopiesNoMoreThanThereIs) {
    OutputStream out;
    out.writeShort(0x0102);
    // The filler 0x55 marks bytes that getBuf has not touched. Asking for 4 bytes of a two-byte
    // stream must leave the last two as they were.
    std::vector<char> dst(4, '\x55');
    out.getBuf(dst.data(), 1);
    EXPECT_EQ(dst, (std::vector<char>{'\x01', '\x55', '\x55', '\x55'}));
    out.getBuf(dst.data(), 4);
    EXPECT_EQ(dst, (std::vector<char>{'\x01', '\x02', '\x55', '\x55'}));
}
