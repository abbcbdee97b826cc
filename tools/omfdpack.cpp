// omfdpack: rasterises the characters a font JSON lists from a TrueType font into the game's 1-bit bitmap
// font (.omfd). Every glyph sits on one baseline row of its square matrix; its UTF id is its UTF-8 bytes and
// its GBK id comes from iconv, so that both kinds of text find it.
#include <ft2build.h>
#include FT_FREETYPE_H
#include <iconv.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "ToolSupport.h"
#include "graphics/FontWriter.h"

namespace {

// Builds a bitmap font from a JSON list of characters. pack() checks all settings first, then
// renders each code point in the order listed, hands the glyph to FontWriter and writes the file
// once at the end. readSettings() joins ranges and extra characters through one set, so that
// repeats are dropped. Rasteriser owns the FreeType objects and fills a glyph's rows, while
// utf8Of(), packBytes() and GbkEncoder supply its two ids. A bad setting stops the tool, but a
// character missing from the font or from GBK does not.
const char* const kUsage =
    "usage: omfdpack FONT.json OUT.omfd\n"
    "Rasterises characters from a TrueType font into a 1-bit bitmap font. FONT.json holds:\n"
    "  fonts       the TrueType file, or a list of them tried in order (relative to FONT.json)\n"
    "  pixelSize   the size FreeType renders at, in pixels\n"
    "  matrixSize  the side of every glyph bitmap: a multiple of 8, 8 to 256\n"
    "  fontSize    the nominal size stored in the file (0-255); the space advances fontSize / 3\n"
    "  halfHeight  half the line height stored in the file (0-255)\n"
    "  baseline    the matrix row the baseline sits on, counted from the top: ink of 'x' ends just above it\n"
    "  ranges      code point ranges such as \"0x20-0x7E\", or single code points such as \"0x20AC\"\n"
    "  extra       optional: a string of further characters (punctuation and the like)\n"
    "Each glyph is placed one column right of its left bearing (never left of column 1), so that letters\n"
    "stand apart; ink that falls outside the matrix is cut with a warning.\n";

// Must stay in step with the keys readSettings() looks up: a key missing here is refused before it
// can be read.
const std::vector<std::string> kKeys = {"fonts",      "pixelSize", "matrixSize", "fontSize",
                                        "halfHeight", "baseline",  "ranges",     "extra"};

// The blank column left of every glyph: the advance ends at the rightmost ink, so this is what keeps
// letters with no left bearing from touching the one before. A glyph that reaches left of its origin (J)
// is moved right to keep it too.
constexpr int kLeftMargin = 1;
constexpr unsigned kMaxCodePoint = 0x10FFFF;

// Filled and checked by readSettings(). The baseline may equal matrixSize, which puts it just
// below the last row.
struct Settings {
    std::string fontPath;
    int pixelSize = 0;
    int matrixSize = 0;
    int fontSize = 0;
    int halfHeight = 0;
    int baseline = 0;
    std::vector<unsigned> codePoints;  // in the order listed, each once
};

void refuseUnknownKeys(const tools::Field& root) {
    if (!root.isObject()) {
        root.fail("expected an object");
    }
    for (const auto& entry : root.json().items()) {
        if (std::find(kKeys.begin(), kKeys.end(), entry.key()) == kKeys.end()) {
            std::string list;
            for (const std::string& key : kKeys) {
                list += (list.empty() ? "" : ", ") + key;
            }
            root[entry.key()].fail("unknown key; the keys here are " + list);
        }
    }
}

int intIn(const tools::Field& field, int low, int high) {
    const int value = field.asInt();
    if (value < low || value > high) {
        field.fail(std::to_string(value) + " is outside " + std::to_string(low) + "-" + std::to_string(high));
    }
    return value;
}

// The first font of the list that exists; relative names are found beside the JSON.
std::string findFont(const tools::Field& fonts) {
    std::vector<tools::Field> candidates;
    if (fonts.isArray()) {
        for (size_t i = 0; i < fonts.size(); ++i) {
            candidates.push_back(fonts[i]);
        }
    } else {
        candidates.push_back(fonts);
    }
    if (candidates.empty()) {
        fonts.fail("names no font file");
    }
    // An absolute candidate replaces this base when joined with operator/. For a bare JSON file
    // name the base is empty, so candidates are then looked up from the working directory.
    const std::filesystem::path base = std::filesystem::path(fonts.file()).parent_path();
    std::string tried;
    for (const tools::Field& candidate : candidates) {
        const std::filesystem::path path = base / candidate.asString();
        // With an error_code, a path that cannot be examined counts as no file instead of
        // throwing, so the search goes on to the next candidate.
        std::error_code error;
        if (std::filesystem::is_regular_file(path, error)) {
            return path.string();
        }
        tried += (tried.empty() ? "" : ", ") + path.string();
    }
    fonts.fail("no such font file: " + tried);
}

// "0x20", "0x20-0x7E" or the same in decimal.
unsigned parseCodePoint(const tools::Field& field, const std::string& text) {
    const bool hex = text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
    const std::string digits = hex ? text.substr(2) : text;
    const std::string allowed = hex ? "0123456789abcdefABCDEF" : "0123456789";
    // Eight digits at most keep std::stoul within even a 32-bit unsigned long: the largest inputs
    // are 0xFFFFFFFF and 99999999. Checking the characters first keeps out signs and spaces, which
    // stoul would accept.
    if (digits.empty() || digits.size() > 8 || digits.find_first_not_of(allowed) != std::string::npos) {
        field.fail("\"" + text + "\" is not a code point; write it as 0x41 or 65");
    }
    const unsigned long value = std::stoul(digits, nullptr, hex ? 16 : 10);
    if (value > kMaxCodePoint || (value >= 0xD800 && value <= 0xDFFF)) {
        field.fail("\"" + text + "\" is not a Unicode character");
    }
    return static_cast<unsigned>(value);
}

// The set tells whether a character is new and the vector keeps the order, so a character may
// stand in two ranges or again in "extra" and is rendered once.
void addCodePoint(Settings& settings, std::set<unsigned>& seen, unsigned codePoint) {
    if (seen.insert(codePoint).second) {
        settings.codePoints.push_back(codePoint);
    }
}

void readRanges(const tools::Field& ranges, Settings& settings, std::set<unsigned>& seen) {
    if (!ranges.isArray()) {
        ranges.fail("expected a list of ranges such as \"0x20-0x7E\"");
    }
    for (size_t i = 0; i < ranges.size(); ++i) {
        const tools::Field range = ranges[i];
        const std::string text = range.asString();
        const size_t dash = text.find('-');
        // Without a dash, substr(0, npos) is the whole text, which then serves as both ends.
        // "0x20-0x7E" splits at position 4 and gives 95 characters, the last one included.
        const unsigned first = parseCodePoint(range, text.substr(0, dash));
        const unsigned last =
            dash == std::string::npos ? first : parseCodePoint(range, text.substr(dash + 1));
        if (last < first) {
            range.fail("\"" + text + "\" ends before it starts");
        }
        for (unsigned codePoint = first; codePoint <= last; ++codePoint) {
            addCodePoint(settings, seen, codePoint);
        }
    }
}

// Strict UTF-8: an overlong, cut or surrogate sequence is refused rather than guessed at.
void readExtra(const tools::Field& extra, Settings& settings, std::set<unsigned>& seen) {
    const std::string text = extra.asString();
    size_t at = 0;
    while (at < text.size()) {
        const unsigned char lead = static_cast<unsigned char>(text[at]);
        // The high bits of the first byte give the length: 0xE2 is 1110 0010, so 3. A continuation
        // byte such as 0x82 matches no pattern and gives 0.
        const int length = lead < 0x80           ? 1
                           : (lead >> 5) == 0x6  ? 2
                           : (lead >> 4) == 0xE  ? 3
                           : (lead >> 3) == 0x1E ? 4
                                                 : 0;
        if (length == 0 || at + static_cast<size_t>(length) > text.size()) {
            extra.fail("not valid UTF-8 at byte " + std::to_string(at));
        }
        // The mask keeps the lead byte's payload: 0x1F, 0x0F or 0x07 for lengths 2, 3 and 4. For
        // E2 82 AC that leaves 2; the next bytes make it 0x82 and then 0x20AC.
        unsigned codePoint = length == 1 ? lead : lead & (0x7Fu >> length);
        for (int i = 1; i < length; ++i) {
            const unsigned char next = static_cast<unsigned char>(text[at + i]);
            if ((next & 0xC0) != 0x80) {
                extra.fail("not valid UTF-8 at byte " + std::to_string(at));
            }
            codePoint = codePoint << 6 | (next & 0x3F);
        }
        // Indexed by length: the smallest value that needs that many bytes. C0 80 decodes to 0,
        // which is below 0x80, so it is refused as overlong.
        const unsigned smallest[] = {0, 0, 0x80, 0x800, 0x10000};
        if (codePoint < smallest[length] || codePoint > kMaxCodePoint ||
            (codePoint >= 0xD800 && codePoint <= 0xDFFF)) {
            extra.fail("not valid UTF-8 at byte " + std::to_string(at));
        }
        addCodePoint(settings, seen, codePoint);
        at += static_cast<size_t>(length);
    }
}

Settings readSettings(const std::string& path) {
    nlohmann::json storage;
    const tools::Field root = tools::Field::parseFile(path, storage);
    refuseUnknownKeys(root);
    Settings settings;
    settings.fontPath = findFont(root["fonts"]);
    settings.pixelSize = intIn(root["pixelSize"], 1, 256);
    const tools::Field matrix = root["matrixSize"];
    settings.matrixSize = intIn(matrix, 8, 256);
    if (settings.matrixSize % 8 != 0) {
        matrix.fail(std::to_string(settings.matrixSize) + " is not a multiple of 8");
    }
    settings.fontSize = intIn(root["fontSize"], 0, 255);
    settings.halfHeight = intIn(root["halfHeight"], 0, 255);
    // The limit is matrixSize, which therefore has to be read and checked first.
    settings.baseline = intIn(root["baseline"], 0, settings.matrixSize);
    std::set<unsigned> seen;
    readRanges(root["ranges"], settings, seen);
    if (root.has("extra")) {
        readExtra(root["extra"], settings, seen);
    }
    if (settings.codePoints.empty()) {
        root["ranges"].fail("names no characters");
    }
    return settings;
}

// Reverses the decoding in readExtra(). U+20AC takes the third branch: 0xE0 | 2, 0x80 | 2 and 0x80
// | 0x2C give E2 82 AC.
std::string utf8Of(unsigned codePoint) {
    std::string bytes;
    if (codePoint < 0x80) {
        bytes += static_cast<char>(codePoint);
    } else if (codePoint < 0x800) {
        bytes += static_cast<char>(0xC0 | codePoint >> 6);
        bytes += static_cast<char>(0x80 | (codePoint & 0x3F));
    } else if (codePoint < 0x10000) {
        bytes += static_cast<char>(0xE0 | codePoint >> 12);
        bytes += static_cast<char>(0x80 | (codePoint >> 6 & 0x3F));
        bytes += static_cast<char>(0x80 | (codePoint & 0x3F));
    } else {
        bytes += static_cast<char>(0xF0 | codePoint >> 18);
        bytes += static_cast<char>(0x80 | (codePoint >> 12 & 0x3F));
        bytes += static_cast<char>(0x80 | (codePoint >> 6 & 0x3F));
        bytes += static_cast<char>(0x80 | (codePoint & 0x3F));
    }
    return bytes;
}

// Bytes packed big-endian into an int, as the game packs the characters of its texts. At most four bytes.
int packBytes(const std::string& bytes) {
    // Unsigned for the shifts, because a four-byte character starts at 0xF0 and fills the top bit;
    // its id is then negative as an int. E2 82 AC packs to 0xE282AC. The cast to unsigned char
    // stops bytes above 0x7F from being sign-extended over those already packed.
    unsigned packed = 0;
    for (const char byte : bytes) {
        packed = packed << 8 | static_cast<unsigned char>(byte);
    }
    return static_cast<int>(packed);
}

std::string describe(unsigned codePoint) {
    char name[16] = {};
    std::snprintf(name, sizeof name, "U+%04X", codePoint);
    return "'" + utf8Of(codePoint) + "' (" + name + ")";
}

// One GBK conversion per character; 0 for characters GBK lacks. A GBK character is at most two bytes, so
// the id always fits the file's two-byte field.
class GbkEncoder {
public:
    GbkEncoder() : converter_(iconv_open("GBK", "UTF-8")) {
        // iconv_open reports failure as -1, not null. Throwing from the constructor means the
        // destructor does not run, so iconv_close never gets the bad handle.
        if (converter_ == reinterpret_cast<iconv_t>(-1)) {
            throw tools::ToolError("iconv cannot convert UTF-8 to GBK on this system");
        }
    }
    ~GbkEncoder() { iconv_close(converter_); }
    GbkEncoder(const GbkEncoder&) = delete;
    GbkEncoder& operator=(const GbkEncoder&) = delete;

    int idOf(const std::string& utf8) {
        // A call with null buffers returns the converter to its initial state, so a character that
        // failed cannot affect the next one.
        iconv(converter_, nullptr, nullptr, nullptr, nullptr);
        std::string input = utf8;
        char output[8] = {};
        char* in = input.data();
        size_t inLeft = input.size();
        char* out = output;
        size_t outLeft = sizeof output;
        if (iconv(converter_, &in, &inLeft, &out, &outLeft) == static_cast<size_t>(-1) || inLeft != 0) {
            return 0;
        }
        const size_t written = sizeof output - outLeft;
        // The buffer has room for more than two bytes, so a longer result is noticed here and
        // becomes 0 instead of being cut. ASCII gives the same id in both encodings: 'A' is 0x41.
        return written >= 1 && written <= 2 ? packBytes(std::string(output, written)) : 0;
    }

private:
    iconv_t converter_;
};

// Owns one FreeType library and one face for the whole run. A constructor that throws gets no
// destructor call, so each failing step releases what the earlier ones opened, the face before the
// library. It refers to the caller's settings, which must outlive it.
class Rasteriser {
public:
    Rasteriser(const Settings& settings) : settings_(settings) {
        if (FT_Init_FreeType(&library_) != 0) {
            throw tools::ToolError("FreeType cannot start");
        }
        if (FT_New_Face(library_, settings.fontPath.c_str(), 0, &face_) != 0) {
            FT_Done_FreeType(library_);
            throw tools::ToolError(settings.fontPath + ": not a font FreeType can read");
        }
        if (FT_Set_Pixel_Sizes(face_, 0, static_cast<FT_UInt>(settings.pixelSize)) != 0) {
            FT_Done_Face(face_);
            FT_Done_FreeType(library_);
            throw tools::ToolError(settings.fontPath + ": cannot be rendered at " +
                                   std::to_string(settings.pixelSize) + " pixels");
        }
    }
    ~Rasteriser() {
        FT_Done_Face(face_);
        FT_Done_FreeType(library_);
    }
    Rasteriser(const Rasteriser&) = delete;
    Rasteriser& operator=(const Rasteriser&) = delete;

    // False, with a warning, for a character the font does not have: the game then draws its fallback.
    bool render(unsigned codePoint, const std::string& where, FontGlyph& glyph) {
        const FT_UInt index = FT_Get_Char_Index(face_, codePoint);
        // Index 0 is FreeType's missing-glyph entry; without this test the font's placeholder
        // shape would be stored as the character.
        if (index == 0 || FT_Load_Glyph(face_, index, FT_LOAD_RENDER | FT_LOAD_TARGET_MONO) != 0) {
            std::fprintf(stderr, "omfdpack: %s: warning: the font has no %s; left out\n", where.c_str(),
                         describe(codePoint).c_str());
            return false;
        }
        const int size = settings_.matrixSize;
        glyph.rows.assign(static_cast<size_t>(size),
                          std::vector<unsigned char>(static_cast<size_t>(size), 0));
        const FT_GlyphSlot slot = face_->glyph;
        const FT_Bitmap& bitmap = slot->bitmap;
        // bitmap_left is the distance from the origin to the ink's left edge. A value of 2 starts
        // the ink in column 3; -1 is raised to 0 and starts it in column 1.
        const int left = std::max(slot->bitmap_left, 0) + kLeftMargin;
        // bitmap_top is the height of the top row above the baseline. With baseline 24 and
        // bitmap_top 10, the ink starts at row 14, and its tenth row, 23, is the last one above
        // the baseline.
        const int top = settings_.baseline - slot->bitmap_top;
        int cut = 0;
        for (unsigned row = 0; row < bitmap.rows; ++row) {
            // Rows are stepped by pitch, since FreeType may pad them beyond the bytes the width
            // needs.
            const unsigned char* bits = bitmap.buffer + static_cast<long>(row) * bitmap.pitch;
            for (unsigned column = 0; column < bitmap.width; ++column) {
                // One bit per pixel, the leftmost in the highest bit: column 10 is in byte 1 under
                // the mask 0x80 >> 2, or 0x20.
                if ((bits[column / 8] & (0x80 >> (column % 8))) == 0) {
                    continue;
                }
                const int y = top + static_cast<int>(row);
                const int x = left + static_cast<int>(column);
                // Pixels outside the matrix are counted for the warning and not written, as rows
                // has no place for them. The rest of the glyph is kept.
                if (x < 0 || x >= size || y < 0 || y >= size) {
                    ++cut;
                } else {
                    glyph.rows[static_cast<size_t>(y)][static_cast<size_t>(x)] = 1;
                }
            }
        }
        if (cut > 0) {
            std::fprintf(stderr, "omfdpack: %s: warning: %s does not fit the %dx%d matrix; %d pixels cut\n",
                         where.c_str(), describe(codePoint).c_str(), size, size, cut);
        }
        return true;
    }

private:
    const Settings& settings_;
    FT_Library library_ = nullptr;
    FT_Face face_ = nullptr;
};

int pack(const std::vector<std::string>& args) {
    if (args.size() != 2) {
        throw tools::UsageError("expected FONT.json OUT.omfd");
    }
    const Settings settings = readSettings(args[0]);
    Rasteriser rasteriser(settings);
    GbkEncoder gbk;
    FontWriter writer(settings.matrixSize, settings.fontSize, settings.halfHeight);
    for (const unsigned codePoint : settings.codePoints) {
        FontGlyph glyph;
        if (!rasteriser.render(codePoint, args[0], glyph)) {
            continue;
        }
        const std::string utf8 = utf8Of(codePoint);
        glyph.utfId = packBytes(utf8);
        // When this is 0 the glyph is still added, with its UTF id in place.
        glyph.gbkId = gbk.idOf(utf8);
        writer.add(glyph);
    }
    // Written after the last glyph, so a failure before this point leaves an existing output file
    // as it was.
    tools::writeFile(args[1], writer.bytes());
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    return tools::runTool(argc, argv, kUsage, pack);
}
