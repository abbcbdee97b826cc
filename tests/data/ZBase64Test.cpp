/*
 * Checks ZBase64 in both directions: known texts, the line breaks Encode puts in, and how Decode
 * treats damaged or cut input. The helpers wrap the pointer-and-length calls in strings. Decode
 * returns the bytes and also adds their number to a counter owned by the caller, so the
 * one-argument decode starts it at 0 and checks it against the result.
 */
#include "data/ZBase64.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::string encode(const std::string& bytes) {
    return ZBase64::Encode(reinterpret_cast<const unsigned char*>(bytes.data()),
                           static_cast<int>(bytes.size()));
}

// The text in a heap block of its exact length, so that an address-sanitised build sees any read past it.
std::string decode(const std::string& text, int& count) {
    const std::vector<char> exact(text.begin(), text.end());
    return ZBase64::Decode(exact.data(), static_cast<int>(exact.size()), count);
}

std::string decode(const std::string& text) {
    int count = 0;
    const std::string bytes = decode(text, count);
    EXPECT_EQ(count, static_cast<int>(bytes.size()));
    return bytes;
}

std::string pattern(int n) {
    std::string bytes;
    for (int i = 0; i < n; ++i) {
        // Since 37 is odd, 256 steps in a row give 256 different bytes, so pattern(256) holds each
        // byte value once.
        bytes += static_cast<char>(i * 37 + 11);
    }
    return bytes;
}

}  // namespace

TEST(ZBase64, EncodesAndDecodesTheStandardVectors) {
    struct Case {
        const char* bytes;
        const char* text;
    };
    for (const Case c : {Case{"", ""},
                         {"f", "Zg=="},
                         {"fo", "Zm8="},
                         {"foo", "Zm9v"},
                         {"foob", "Zm9vYg=="},
                         {"fooba", "Zm9vYmE="},
                         {"foobar", "Zm9vYmFy"},
                         {"\xFF\xFE\xFD", "//79"}}) {
        EXPECT_EQ(encode(c.bytes), c.text);
        EXPECT_EQ(decode(c.text), c.bytes);
    }
}

// 57 bytes make 19 full groups, 76 characters, and the break follows even at the end of the text.
// 56 bytes also reach 76 characters, but the last group is padded and gets no break. 58 bytes give
// 76 + 2 + 4 = 82, and 114 give twice 78.
TEST(ZBase64, BreaksLinesAfterEverySeventySixCharactersOfFullGroups) {
    const std::string bytes56 = encode(pattern(56));
    EXPECT_EQ(bytes56.size(), 76u);
    EXPECT_EQ(bytes56.back(), '=');
    EXPECT_EQ(bytes56.find('\r'), std::string::npos);

    const std::string bytes57 = encode(pattern(57));
    EXPECT_EQ(bytes57.size(), 78u);
    EXPECT_EQ(bytes57.substr(76), "\r\n");

    const std::string bytes58 = encode(pattern(58));
    EXPECT_EQ(bytes58.size(), 82u);
    EXPECT_EQ(bytes58.substr(76, 2), "\r\n");
    EXPECT_EQ(bytes58.substr(80), "==");

    const std::string bytes114 = encode(pattern(114));
    EXPECT_EQ(bytes114.size(), 156u);
    EXPECT_EQ(bytes114.substr(76, 2), "\r\n");
    EXPECT_EQ(bytes114.substr(154), "\r\n");
}

TEST(ZBase64, LineBreaksDoNotChangeTheDecodedBytes) {
    for (const int n : {56, 57, 58, 200, 256}) {
        SCOPED_TRACE(n);
        const std::string bytes = pattern(n);
        const std::string text = encode(bytes);
        std::string joined;
        for (const char c : text) {
            if (c != '\r' && c != '\n') {
                joined += c;
            }
        }
        EXPECT_EQ(decode(text), bytes);
        EXPECT_EQ(decode(joined), bytes);
    }
}

TEST(ZBase64, DecodeAddsToTheCount) {
    int count = 5;
    // The count goes from 5 to 8: it is added to, not set, so a caller who wants one text's length
    // must zero it first.
    EXPECT_EQ(decode("Zm9v", count), "foo");
    EXPECT_EQ(count, 8);
}

TEST(ZBase64, DamagedTextStaysInsideItsInput) {
    struct Case {
        const char* what;
        std::string text;
        std::string bytes;
    };
    // A left-over character carries 6 bits, too few for a byte, and is dropped; two give one byte
    // and three give two. Padding ends only its own group, so "Zg==Zm8=" decodes to "f" and then
    // "fo".
    const std::vector<Case> cases = {
        {"one character left over", "Zm9vY", "foo"},
        {"two characters left over", "Zm9vYg", "foob"},
        {"three characters left over", "Zm9vYmE", "fooba"},
        {"ends in a line break", "Zm9v\r\n", "foo"},
        {"only line breaks", "\r\n\r\n", ""},
        {"outside the alphabet counts as 0", "!!!!", std::string(3, '\0')},
        {"padding in the first places counts as 0", "==", std::string(1, '\0')},
        {"padding stops a group", "Zg==Zm8=", "ffo"},
        {"high bytes", "\xFF\x80\xC3\xA9", std::string(3, '\0')},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(decode(c.text), c.bytes);
    }
    int count = 0;
    // The length rules, not the terminator: 5 characters are one group and a left-over. The null
    // pointer and the negative length add nothing, so the count stays at 3.
    EXPECT_EQ(ZBase64::Decode("Zm9vYmFy", 5, count), "foo");
    EXPECT_EQ(ZBase64::Decode(nullptr, 4, count), "");
    EXPECT_EQ(ZBase64::Decode("Zm9v", -1, count), "");
    EXPECT_EQ(count, 3);
}
