#include "graphics/FontGL.h"

#include <algorithm>
#include <memory>
#include <utility>

#include "data/InputStream.h"
#include "engine/Log.h"

namespace {

constexpr const char* kTag = "FontGL";
// No glyph of the game comes near this; it bounds what one damaged header can make a glyph cost.
constexpr int kMaxMatrixSize = 256;
constexpr int kSpace = 32;
// UTF id (4), GBK id (2), data length (2).
constexpr int kRecordHeader = 8;
// U+FFFD, the replacement character, by its UTF-8 bytes EF BF BD.
constexpr int kReplacement = 0xEFBFBD;

// Every font alive, for a GL context given back blank.
std::vector<FontGL*>& everyFont() {
    static std::vector<FontGL*> all;
    return all;
}

}  // namespace

FontGL::FontGL(const char* path) {
    everyFont().push_back(this);
    loadFont(path);
}

FontGL::FontGL(InputStream& in) {
    everyFont().push_back(this);
    loadFont(in, "(memory)");
}

FontGL::~FontGL() {
    std::vector<FontGL*>& all = everyFont();
    all.erase(std::remove(all.begin(), all.end(), this), all.end());
}

void FontGL::forgetGlyphs() {
    for (FontGL* const font : everyFont()) {
        for (const std::unique_ptr<TextureChar>& glyph : font->cache_) {
            glyph->forget();
        }
    }
}

void FontGL::remakeGlyphs() {
    for (FontGL* const font : everyFont()) {
        for (const std::unique_ptr<TextureChar>& glyph : font->cache_) {
            MatrixChar* const bitmap = font->checkMatrixChar(glyph->getID());
            // The code finds the glyph it found when it was first drawn.
            if (bitmap->getMatrixSize() == glyph->getWidth()) {
                glyph->remake(bitmap->getPixelData().data());
            }
        }
    }
}

void FontGL::loadFont(const char* path) {
    InputStream in;
    in.open(path);
    // A missing or empty file has been logged by the stream already.
    if (in.getSize() > 0) {
        loadFont(in, path ? path : "");
    }
}

void FontGL::loadFont(InputStream& in, const char* name) {
    const int matrixSize = in.readInt();
    const int fontSize = in.readChar();
    const int halfHeight = in.readChar();
    const int count = in.readInt();
    if (in.isOverrun()) {
        engine::Log::write(kTag, "font %s: header cut short", name);
        return;
    }
    if (matrixSize <= 0 || matrixSize % 8 != 0 || matrixSize > kMaxMatrixSize) {
        engine::Log::write(kTag, "font %s: matrix size %d is not a multiple of 8 from 8 to %d", name,
                           matrixSize, kMaxMatrixSize);
        return;
    }
    fontSize_ = fontSize;
    lineHeight_ = 2 * halfHeight;

    const int full = matrixSize * matrixSize / 8;
    // Each record takes at least its header, so the count cannot make this loop outlast the data.
    for (int i = 0; i < count && in.available() >= kRecordHeader; ++i) {
        const int utfId = in.readInt();
        const int gbkId = in.readShort() & 0xFFFF;
        const int length = std::max(in.readShort(), 0);
        if (length > in.available()) {
            break;
        }
        // The stated length says where the next record starts; the bitmap keeps at most a full matrix.
        const std::unique_ptr<char[]> block(in.readBuf(length));
        const unsigned char* const bytes = reinterpret_cast<const unsigned char*>(block.get());
        std::vector<unsigned char> bitmap(bytes, bytes + std::min(length, full));
        glyphs_.push_back(std::make_unique<MatrixChar>(utfId, gbkId, matrixSize, std::move(bitmap)));
    }
    for (const std::unique_ptr<MatrixChar>& glyph : glyphs_) {
        if (glyph->getUTFID() == kReplacement) {
            replacement_ = glyph.get();
            break;
        }
    }
    if (getGlyphCount() != count) {
        engine::Log::write(kTag, "font %s: %d of %d glyphs read; the data ends there", name, getGlyphCount(),
                           count);
    }
}

MatrixChar* FontGL::checkMatrixChar(int code) {
    for (const std::unique_ptr<MatrixChar>& glyph : glyphs_) {
        if (glyph->getUTFID() == code) {
            return glyph.get();
        }
    }
    for (const std::unique_ptr<MatrixChar>& glyph : glyphs_) {
        if (glyph->getGBKID() == code) {
            return glyph.get();
        }
    }
    // The filled square reads as a blot in the middle of a word; the font's own mark sits on the line.
    return replacement_ != nullptr ? replacement_ : &fallback_;
}

TextureChar* FontGL::getTextureChar(int code) {
    for (const std::unique_ptr<TextureChar>& glyph : cache_) {
        if (glyph->getID() == code) {
            return glyph.get();
        }
    }
    return loadTextureChar(code);
}

int FontGL::getCharW(int code) {
    return getTextureChar(code)->getCharW();
}

TextureChar* FontGL::loadTextureChar(int code) {
    MatrixChar* const glyph = checkMatrixChar(code);
    const std::vector<unsigned char> pixels = glyph->getPixelData();
    const int advance = code == kSpace ? fontSize_ / 3 : glyph->getCharWidth();
    cache_.push_back(
        std::make_unique<TextureChar>(code, advance, lineHeight_, glyph->getMatrixSize(), pixels.data()));
    return cache_.back().get();
}
