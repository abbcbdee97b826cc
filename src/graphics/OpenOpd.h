// Decodes OPD images, the game's compact relative of PNG (a fixed header, an optional RGBA palette and one
// zlib block of PNG-filtered rows), into 32-bit RGBA. TextureGL uses it; OpdWriter writes the format.
// The header of the image being decoded is kept in static members, so decoding belongs to one thread.
#pragma once

#include <cstddef>
#include <memory>

class InputStream;
class OpdImage;

class OpenOpd {
public:
    // The first four bytes of every OPD file, the letters "OPD+".
    static constexpr unsigned char MAGIC[4] = {0x4F, 0x50, 0x44, 0x2B};
    // Image types, as PNG numbers its colour types.
    static constexpr int TYPE_RGB = 2;
    static constexpr int TYPE_INDEX = 3;
    static constexpr int TYPE_RGBA = 6;
    // No texture is that large; refusing larger sides also keeps width * height * 4 within an int.
    static constexpr int MAX_SIDE = 16384;
    // Deflate never packs more than 1032 bytes into one, so D bytes of data cannot fill more than 1032 D
    // bytes of rows: a header that promises more is refused, so that a file of a few bytes cannot cost a
    // gigabyte. Rows of up to ALWAYS_BELIEVABLE bytes pass whatever their data, so a small damaged image
    // still comes back zero-filled.
    static constexpr size_t MAX_INFLATE_RATIO = 1032;
    static constexpr size_t ALWAYS_BELIEVABLE = 4096;

    // A new image for the caller to delete, or nullptr (and a log line) when the file is missing, is not
    // an OPD file, declares a size outside 1..MAX_SIDE, or a size its data could never fill. Damaged pixel
    // data still gives an image, zero past what could be inflated; a type without a decoder gives one of
    // the declared size without pixels.
    static OpdImage* load(const char* path);
    // The same from bytes in memory.
    static OpdImage* decode(const unsigned char* data, int size);

    // The header of the image decoded last.
    static int width;
    static int height;
    static int bitDepth;  // read and not used: every sample has 8 bits
    static int imageType;

private:
    static OpdImage* decode(InputStream& in, const char* name);
    // Each reads the rest of the file and returns width * height * 4 bytes of pixels (in a buffer that may
    // be larger), or nullptr when there is no memory for them.
    static std::unique_ptr<unsigned char[]> loadIndexColor(InputStream& in, const char* name);
    static std::unique_ptr<unsigned char[]> loadTrueColor_32(InputStream& in, const char* name);
    // Three bytes a pixel, despite the name.
    static std::unique_ptr<unsigned char[]> loadTrueColor_16(InputStream& in, const char* name);
};
