// Reads arbitrary bytes as a font file and looks glyphs up by codes the bytes themselves hold, checking each
// glyph found against a direct reading of the same bytes. No GL context: glyph textures are never made.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "data/InputStream.h"
#include "engine/Log.h"
#include "graphics/FontGL.h"
#include "graphics/MatrixChar.h"

namespace {

void check(bool ok) {
    if (!ok) {
        std::abort();
    }
}

uint32_t be(const uint8_t* p, int n) {
    uint32_t value = 0;
    for (int i = 0; i < n; ++i) {
        value = (value << 8) | p[i];
    }
    return value;
}

struct Glyph {
    int utfId = 0;
    int gbkId = 0;
    const uint8_t* bitmap = nullptr;
    size_t length = 0;  // bytes of bitmap present, at most a full matrix
};

// The file as the format defines it, with the reader's mending: records by their stated length, a cut record
// dropped, the count ending at the data's end.
struct Model {
    int matrixSize = 0;
    std::vector<Glyph> glyphs;

    Model(const uint8_t* data, size_t size) {
        if (size < 10) {
            return;
        }
        const int s = static_cast<int>(be(data, 4));
        if (s <= 0 || s % 8 != 0 || s > 256) {
            return;
        }
        matrixSize = s;
        const int64_t count = static_cast<int32_t>(be(data + 6, 4));
        const size_t full = static_cast<size_t>(s) * s / 8;
        size_t at = 10;
        for (int64_t i = 0; i < count && size - at >= 8; ++i) {
            Glyph g;
            g.utfId = static_cast<int>(be(data + at, 4));
            g.gbkId = static_cast<int>(be(data + at + 4, 2));
            const int16_t stated = static_cast<int16_t>(be(data + at + 6, 2));
            const size_t length = stated < 0 ? 0 : static_cast<size_t>(stated);
            at += 8;
            if (length > size - at) {
                break;
            }
            g.bitmap = data + at;
            g.length = std::min(length, full);
            glyphs.push_back(g);
            at += length;
        }
    }

    const Glyph* find(int code) const {
        for (const Glyph& g : glyphs) {
            if (g.utfId == code) {
                return &g;
            }
        }
        for (const Glyph& g : glyphs) {
            if (g.gbkId == code) {
                return &g;
            }
        }
        return nullptr;
    }
};

// The glyph's pixels must be its bits, rows flipped upright, and its advance one past the rightmost ink.
void checkGlyph(MatrixChar* glyph, const Glyph* expected, int matrixSize) {
    static const uint8_t fallbackBitmap[32] = {
        0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
        0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
    const Glyph fallback{0, 0, fallbackBitmap, sizeof fallbackBitmap};
    const Glyph& g = expected ? *expected : fallback;
    const int s = expected ? matrixSize : 16;
    check(glyph->getUTFID() == g.utfId && glyph->getGBKID() == g.gbkId && glyph->getMatrixSize() == s);

    const std::vector<unsigned char> pixels = glyph->getPixelData();
    check(pixels.size() == static_cast<size_t>(s) * s * 4);
    const size_t stride = static_cast<size_t>(s / 8);
    int advance = 1;
    for (int row = 0; row < s; ++row) {
        for (int column = 0; column < s; ++column) {
            const size_t at = static_cast<size_t>(s - 1 - row) * stride + static_cast<size_t>(column / 8);
            const bool ink = at < g.length && (g.bitmap[at] & (0x80 >> (column % 8))) != 0;
            const unsigned char* p = &pixels[(static_cast<size_t>(row) * s + column) * 4];
            const unsigned char v = ink ? 255 : 0;
            check(p[0] == v && p[1] == v && p[2] == v && p[3] == v);
            if (ink) {
                advance = std::max(advance, column + 1);
            }
        }
    }
    check(glyph->getCharWidth() == advance);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool quiet = [] {
        engine::Log::setSink([](const std::string&, const std::string&) {});
        return true;
    }();
    (void)quiet;
    if (size > (1u << 24)) {
        return 0;
    }

    InputStream in;
    in.open(reinterpret_cast<const char*>(data), static_cast<int>(size));
    FontGL font(in);
    const Model model(data, size);
    check(font.getGlyphCount() == static_cast<int>(model.glyphs.size()));
    check(font.getGlyphCount() <= static_cast<int>(size / 8));

    // Codes the font holds (first, last, one from the middle, by either id) and some it may not.
    std::vector<int> codes = {0, 32, 'A', static_cast<int>(0xE4B8AD)};
    if (!model.glyphs.empty()) {
        for (const size_t i : {size_t{0}, model.glyphs.size() / 2, model.glyphs.size() - 1}) {
            codes.push_back(model.glyphs[i].utfId);
            codes.push_back(model.glyphs[i].gbkId);
        }
    }
    if (size >= 4) {
        codes.push_back(static_cast<int>(be(data + size - 4, 4)));
    }
    for (const int code : codes) {
        checkGlyph(font.checkMatrixChar(code), model.find(code), model.matrixSize);
    }
    return 0;
}
