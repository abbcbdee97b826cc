// The game's monochrome bitmap font (".omfd"): square 1-bit glyphs found by their UTF-8 or GBK code and
// turned into white glyph textures on first use. The renderer draws with it; the daily note measures with
// it.
#pragma once

#include <memory>
#include <vector>

#include "graphics/MatrixChar.h"
#include "graphics/TextureChar.h"

class InputStream;

class FontGL {
public:
    // A file that is missing, cut short in its header or with a matrix size that is not a positive multiple
    // of 8 up to 256 gives an empty font (logged): every code then draws as the fallback glyph. Glyphs are
    // read by their stated data length, and a glyph count beyond the data stops at its end.
    explicit FontGL(const char* path);
    // The same font read from the bytes left in `in` (fonts already in memory, the fuzz target).
    explicit FontGL(InputStream& in);
    ~FontGL();

    FontGL(const FontGL&) = delete;
    FontGL& operator=(const FontGL&) = delete;

    // The glyph texture of the code, made on first use and kept for good.
    TextureChar* getTextureChar(int code);
    int getCharW(int code);
    // The glyph with this UTF id, else with this GBK id (first in file order); for a code the font lacks,
    // its replacement character U+FFFD where it has one (a mark the reader knows), else the fallback glyph.
    MatrixChar* checkMatrixChar(int code);

    int getFontSize() const { return fontSize_; }
    int getLineHeight() const { return lineHeight_; }
    int getGlyphCount() const { return static_cast<int>(glyphs_.size()); }

    // Every font's glyph textures lose their GL names with the context, and are made again from the
    // font's own bitmaps in the context given back.
    static void forgetGlyphs();
    static void remakeGlyphs();

private:
    void loadFont(const char* path);
    // `name` only labels the log lines.
    void loadFont(InputStream& in, const char* name);
    TextureChar* loadTextureChar(int code);

    int fontSize_ = 0;
    int lineHeight_ = 0;
    std::vector<std::unique_ptr<MatrixChar>> glyphs_;
    std::vector<std::unique_ptr<TextureChar>> cache_;
    // One of glyphs_, or null.
    MatrixChar* replacement_ = nullptr;
    MatrixChar fallback_;
};
