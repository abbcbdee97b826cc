// Writes seed fonts for fuzz_font with the game's font writer: small and large matrices, wide codes, and
// files patched the ways damaged ones come (cut, restated lengths, a count beyond the data).
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "graphics/FontWriter.h"

namespace {

using Bytes = std::vector<unsigned char>;

// Returns false if the file can't be opened, written in full or closed.
bool save(const std::filesystem::path& folder, const std::string& name, const Bytes& bytes) {
    FILE* const file = std::fopen((folder / name).string().c_str(), "wb");
    if (!file) {
        return false;
    }
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    // fclose comes first in the condition so that the file is closed even after a short write.
    // Buffered bytes may fail only at this point, so its result counts too.
    return std::fclose(file) == 0 && written;
}

// Steps of 7 from 32 to 88 give nine glyphs.
FontWriter asciiFont(int matrixSize) {
    FontWriter writer(matrixSize, 20, 10);
    for (int code = ' '; code <= 'Z'; code += 7) {
        std::vector<std::string> rows;
        for (int row = 0; row < matrixSize; ++row) {
            std::string line;
            for (int column = 0; column < matrixSize; ++column) {
                // The code shifts the diagonal pattern, so neighbouring glyphs differ: in row 0,
                // code 32 first sets column 3 and code 39 column 1.
                line += ((row * 3 + column + code) % 5 == 0) ? '#' : '.';
            }
            rows.push_back(line);
        }
        writer.add(FontGlyph::fromText(code, code, rows));
    }
    return writer;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s FOLDER\n", argv[0]);
        return 2;
    }
    const std::filesystem::path folder = argv[1];
    // The error is not examined here; if the folder is missing, the first save fails and ends the
    // program with 1.
    std::error_code error;
    std::filesystem::create_directories(folder, error);

    std::vector<std::pair<std::string, Bytes>> seeds;
    for (const int size : {8, 16, 24}) {
        seeds.emplace_back("ascii" + std::to_string(size) + ".omfd", asciiFont(size).bytes());
    }

    FontWriter wide(16, 24, 12);
    // The first code packs a character's UTF-8 bytes into one int. The four-byte one below exceeds
    // the int range, hence its cast, and becomes negative.
    wide.add(FontGlyph::fromText(0xE4B8AD, 0xD6D0, {"#######", "#.....#", "#######"}));
    wide.add(FontGlyph::fromText(static_cast<int>(0xF09F9880u), 0, {"", "..##..", ".#..#."}));
    wide.add(FontGlyph::fromText(0xC3A9, 0xA8A6, {"...#", "..#", ".#"}));
    seeds.emplace_back("wide.omfd", wide.bytes());

    FontWriter large(256, 255, 128);
    large.add(FontGlyph::fromText('W', 'W', {std::string(256, '#'), "#", std::string(200, '.') + "#"}));
    seeds.emplace_back("large.omfd", large.bytes());

    // Damaged copies of the 16-pixel font: records start at 10 and take 8 + 32 bytes each.
    const Bytes good = asciiFont(16).bytes();
    // Keeps the header, the first record and 20 bytes of the second: its 8-byte head and 12 of its
    // 32 pixel bytes.
    Bytes cut(good.begin(), good.begin() + 10 + 40 + 20);
    seeds.emplace_back("cut.omfd", cut);
    // Restates the first record's length as 4 and removes the other 28 pixel bytes, so the next
    // record starts right where the new length ends.
    Bytes shortLength = good;
    shortLength[10 + 6] = 0;
    shortLength[10 + 7] = 4;
    shortLength.erase(shortLength.begin() + 10 + 8 + 4, shortLength.begin() + 10 + 8 + 32);
    seeds.emplace_back("short-length.omfd", shortLength);
    // The bytes FF FE read as a signed 16-bit number give -2.
    Bytes negativeLength = good;
    negativeLength[10 + 6] = 0xFF;
    negativeLength[10 + 7] = 0xFE;
    seeds.emplace_back("negative-length.omfd", negativeLength);
    Bytes bigCount = good;
    bigCount[6] = 0x7F;
    seeds.emplace_back("big-count.omfd", bigCount);
    // The matrix becomes 12 while each record keeps the 32 bytes made for 16.
    Bytes oddMatrix = good;
    oddMatrix[3] = 12;
    seeds.emplace_back("odd-matrix.omfd", oddMatrix);

    for (const auto& seed : seeds) {
        if (!save(folder, seed.first, seed.second)) {
            std::fprintf(stderr, "cannot write %s\n", (folder / seed.first).string().c_str());
            return 1;
        }
    }
    return 0;
}
