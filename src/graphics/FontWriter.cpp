/*
 * Collects glyphs and packs them into the bytes FontGL parses: a header, then for each glyph its
 * two codes, the bitmap length and the bitmap. add() stores glyphs as they come; cutting and
 * padding to the matrix happen in bytes(). writeFile() saves that same result.
 */
#include "graphics/FontWriter.h"

#include <cstdio>
#include <utility>

#include "data/OutputStream.h"

FontGlyph FontGlyph::fromText(int utfId, int gbkId, const std::vector<std::string>& rows) {
    FontGlyph glyph;
    glyph.utfId = utfId;
    glyph.gbkId = gbkId;
    for (const std::string& text : rows) {
        std::vector<unsigned char> row;
        row.reserve(text.size());
        for (const char c : text) {
            row.push_back(c == '#' ? 1 : 0);
        }
        glyph.rows.push_back(std::move(row));
    }
    return glyph;
}

// A negative size becomes 0, which gives records with empty bitmaps.
FontWriter::FontWriter(int matrixSize, int fontSize, int halfHeight)
    : matrixSize_(matrixSize > 0 ? matrixSize : 0), fontSize_(fontSize), halfHeight_(halfHeight) {}

void FontWriter::add(const FontGlyph& glyph) {
    glyphs_.push_back(glyph);
}

std::vector<unsigned char> FontWriter::bytes() const {
    OutputStream out;
    out.writeInt(matrixSize_);
    out.writeChar(fontSize_);
    out.writeChar(halfHeight_);
    out.writeInt(getGlyphCount());
    const int stride = matrixSize_ / 8;
    for (const FontGlyph& glyph : glyphs_) {
        out.writeInt(glyph.utfId);
        out.writeShort(glyph.gbkId);
        // Must equal the bytes the loops below write, stride times rows, because the reader finds
        // the next record by it.
        out.writeShort(bitmapSize());
        // The file keeps the bottom row first.
        for (int row = matrixSize_ - 1; row >= 0; --row) {
            const std::vector<unsigned char> empty;
            // A row the glyph does not have reads as an empty one and comes out blank.
            const std::vector<unsigned char>& pixels =
                row < static_cast<int>(glyph.rows.size()) ? glyph.rows[static_cast<size_t>(row)] : empty;
            for (int byte = 0; byte < stride; ++byte) {
                int packed = 0;
                for (int bit = 0; bit < 8; ++bit) {
                    const size_t column = static_cast<size_t>(byte * 8 + bit);
                    if (column < pixels.size() && pixels[column] != 0) {
                        // The leftmost pixel takes the top bit: ink in columns 0 and 3 gives 0x80
                        // | 0x10 = 0x90.
                        packed |= 0x80 >> bit;
                    }
                }
                out.writeChar(packed);
            }
        }
    }
    std::vector<unsigned char> file(static_cast<size_t>(out.getSize()));
    out.getBuf(reinterpret_cast<char*>(file.data()), static_cast<unsigned>(file.size()));
    return file;
}

bool FontWriter::writeFile(const std::string& path) const {
    const std::vector<unsigned char> file = bytes();
    FILE* const out = std::fopen(path.c_str(), "wb");
    if (!out) {
        return false;
    }
    const bool written = std::fwrite(file.data(), 1, file.size(), out) == file.size();
    // fclose() comes first so that the file is closed even after a short write; its result counts
    // because buffered data may fail only then.
    return std::fclose(out) == 0 && written;
}
