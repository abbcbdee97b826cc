// One glyph record of the font file in memory: its two ids, its square 1-bit bitmap (rows bottom-up, most
// significant bit leftmost) and the advance width found when its pixels are made. Kept by FontGL.
#pragma once

#include <vector>

class MatrixChar {
public:
    // The fallback glyph: ids 0, a filled 16 x 16 square.
    MatrixChar();
    // `bitmap` is cut to size x size / 8 bytes; bytes missing at its end are blank.
    MatrixChar(int utfId, int gbkId, int size, std::vector<unsigned char> bitmap);

    // size x size RGBA pixels, top row first: white ink, transparent elsewhere. Also sets the advance width:
    // one past the rightmost inked column, or 1 for a blank glyph.
    std::vector<unsigned char> getPixelData();

    int getMatrixSize() const { return size_; }
    int getCharWidth() const { return advance_; }
    int getUTFID() const { return utfId_; }
    int getGBKID() const { return gbkId_; }

private:
    int utfId_ = 0;
    int gbkId_ = 0;
    int size_ = 0;
    int advance_ = 0;
    std::vector<unsigned char> bitmap_;
};
