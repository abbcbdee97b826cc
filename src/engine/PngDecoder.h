// The engine's PNG decoder (libpng): any PNG colour type, bit depth and interlacing, to 8-bit RGB or RGBA.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace engine {

struct Image {
    int width = 0;
    int height = 0;
    bool hasAlpha = false;              // RGBA when true, RGB otherwise
    std::vector<unsigned char> pixels;  // rows top first, tightly packed

    int bytesPerPixel() const { return hasAlpha ? 4 : 3; }
};

class PngDecoder {
public:
    // False (and a log line) for a damaged or truncated file; `out` is then left empty.
    static bool decode(const unsigned char* data, size_t size, Image& out);
    static bool decodeFile(const std::string& path, Image& out);

    // RGBA rows, top first, to a PNG file; used for screenshots.
    static bool writeRgba(const std::string& path, int width, int height, const unsigned char* rgba);
};

}  // namespace engine
