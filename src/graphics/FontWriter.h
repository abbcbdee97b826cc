// Writes the bitmap font file (".omfd") that FontGL reads: the header, then one record per glyph, big-endian.
// Used by the font compiler, the font tests and the fuzz seeds.
#pragma once

#include <string>
#include <vector>

// One glyph as its maker sees it: rows top row first, one byte per pixel, non-zero for ink.
struct FontGlyph {
    int utfId = 0;
    int gbkId = 0;
    std::vector<std::vector<unsigned char>> rows;

    // Rows of text, top row first: '#' is ink, anything else blank. For tests and hand-made glyphs.
    static FontGlyph fromText(int utfId, int gbkId, const std::vector<std::string>& rows);
};

class FontWriter {
public:
    // `matrixSize` is the side of every glyph, a positive multiple of 8. The font size and half height are
    // stored as one byte each.
    FontWriter(int matrixSize, int fontSize, int halfHeight);

    // Rows and columns beyond the matrix size are cut; missing ones are blank.
    void add(const FontGlyph& glyph);

    int getMatrixSize() const { return matrixSize_; }
    int getGlyphCount() const { return static_cast<int>(glyphs_.size()); }

    // The whole file. Each glyph's rows are stored bottom row first, as the format wants.
    std::vector<unsigned char> bytes() const;
    // False when the file cannot be written whole.
    bool writeFile(const std::string& path) const;

    // Byte offsets into bytes(), for whoever needs to patch a file: the size of the header and of one record.
    static constexpr int kHeaderSize = 10;
    int recordSize() const { return 8 + bitmapSize(); }

private:
    int bitmapSize() const { return matrixSize_ / 8 * matrixSize_; }

    int matrixSize_ = 0;
    int fontSize_ = 0;
    int halfHeight_ = 0;
    std::vector<FontGlyph> glyphs_;
};
