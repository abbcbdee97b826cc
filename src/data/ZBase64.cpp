/*
 * Turns bytes into base64 text and back, and checks such text strictly. Encode and Decode both
 * pass each group through a 24-bit integer, three bytes on one side and four 6-bit values on the
 * other. Decode and IsValid each build the same reverse table once, on first use. Decode reports
 * no errors, so a caller that must reject malformed text has to ask IsValid first.
 */
#include "data/ZBase64.h"

#include <array>

namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
// MIME lines: 76 characters, which 19 full groups of three bytes fill exactly.
constexpr int kGroupsPerLine = 19;

// Characters outside the alphabet keep the value 0, which is also the value of 'A'; IsValid has to
// tell the two apart.
std::array<unsigned char, 256> decodeTable() {
    std::array<unsigned char, 256> table = {};
    for (int i = 0; i < 64; ++i) {
        table[static_cast<unsigned char>(kAlphabet[i])] = static_cast<unsigned char>(i);
    }
    return table;
}

}  // namespace

std::string ZBase64::Encode(const unsigned char* bytes, int n) {
    std::string text;
    if (!bytes || n <= 0) {
        return text;
    }
    // An upper bound, so the text grows without reallocating: 57 bytes reserve 20 * 4 + 2 = 82
    // characters and use 78.
    text.reserve(static_cast<size_t>(n / 3 + 1) * 4 + static_cast<size_t>(n / 57) * 2);
    int groups = 0;
    int i = 0;
    for (; n - i >= 3; i += 3) {
        // The bytes 0x4D 0x61 0x6E make 0x4D616E, which splits into 19, 22, 5 and 46: "TWFu".
        const unsigned int v = (bytes[i] << 16) | (bytes[i + 1] << 8) | bytes[i + 2];
        text += kAlphabet[(v >> 18) & 0x3F];
        text += kAlphabet[(v >> 12) & 0x3F];
        text += kAlphabet[(v >> 6) & 0x3F];
        text += kAlphabet[v & 0x3F];
        // The break follows the full line at once, so an input of exactly 57 bytes ends in CR LF.
        if (++groups == kGroupsPerLine) {
            text += "\r\n";
            groups = 0;
        }
    }
    const int rest = n - i;
    if (rest == 1) {
        // Eight bits fill one character and a quarter of the next, the rest being zeros: 0x4D
        // gives 19 and 16, "TQ==".
        const unsigned int v = bytes[i] << 16;
        text += kAlphabet[(v >> 18) & 0x3F];
        text += kAlphabet[(v >> 12) & 0x3F];
        text += "==";
    } else if (rest == 2) {
        const unsigned int v = (bytes[i] << 16) | (bytes[i + 1] << 8);
        text += kAlphabet[(v >> 18) & 0x3F];
        text += kAlphabet[(v >> 12) & 0x3F];
        text += kAlphabet[(v >> 6) & 0x3F];
        text += '=';
    }
    return text;
}

std::string ZBase64::Decode(const char* text, int n, int& count) {
    static const std::array<unsigned char, 256> table = decodeTable();
    std::string bytes;
    if (!text || n <= 0) {
        return bytes;
    }
    const auto value = [&](int at) {
        return static_cast<unsigned int>(table[static_cast<unsigned char>(text[at])]);
    };
    int i = 0;
    while (i < n) {
        if (text[i] == '\r' || text[i] == '\n') {
            ++i;
            continue;
        }
        // One character holds only six bits: no whole byte.
        if (n - i < 2) {
            break;
        }
        unsigned int v = (value(i) << 18) | (value(i + 1) << 12);
        bytes += static_cast<char>((v >> 16) & 0xFF);
        // '=' or the end of the text in third place ends the group after one byte, and the fourth
        // character is then not looked at.
        if (i + 2 < n && text[i + 2] != '=') {
            v |= value(i + 2) << 6;
            bytes += static_cast<char>((v >> 8) & 0xFF);
            if (i + 3 < n && text[i + 3] != '=') {
                v |= value(i + 3);
                bytes += static_cast<char>(v & 0xFF);
            }
        }
        // Comparing what is left, rather than i + 4 with n, keeps the index from overflowing near
        // the largest int.
        i = n - i > 4 ? i + 4 : n;
    }
    count += static_cast<int>(bytes.size());
    return bytes;
}

bool ZBase64::IsValid(const char* text, const int n) {
    static const std::array<unsigned char, 256> table = decodeTable();
    int digits = 0;
    int padding = 0;
    for (int i = 0; i < n; ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (c == '\r' || c == '\n') {
            continue;
        }
        if (c == '=') {
            // At most two, in the last group's third and fourth places.
            if (++padding > 2 || digits % 4 < 2) {
                return false;
            }
        } else if (padding > 0 || (table[c] == 0 && c != 'A')) {
            // A table value of 0 is legitimate only for 'A'; anything after the first '=' other
            // than padding or a line break also fails.
            return false;
        }
        ++digits;
    }
    // Text with no digits at all, empty or only line breaks, passes as zero groups.
    return digits % 4 == 0;
}
