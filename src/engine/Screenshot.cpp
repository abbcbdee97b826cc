#include <GLES2/gl2.h>

#include <cstring>
#include <vector>

#include "engine/Backend.h"
#include "engine/Log.h"
#include "engine/PngDecoder.h"

namespace engine {

namespace {

// Far beyond any surface a phone or the host makes; keeps the pixel buffer's size from overflowing.
constexpr int kMaxSide = 16384;

}  // namespace

bool writeScreenshot(const std::string& path, int width, int height) {
    if (width <= 0 || height <= 0 || width > kMaxSide || height > kMaxSide) {
        Log::write("screenshot", "cannot take a %dx%d screenshot", width, height);
        return false;
    }
    const size_t rowBytes = static_cast<size_t>(width) * 4;
    std::vector<unsigned char> pixels(rowBytes * static_cast<size_t>(height), 0);

    GLint previousAlignment = 4;
    glGetIntegerv(GL_PACK_ALIGNMENT, &previousAlignment);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    // Errors left by earlier calls would be taken for the read's own; GL keeps a few, never unboundedly many.
    for (int i = 0; i < 8 && glGetError() != GL_NO_ERROR; ++i) {
    }
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    const GLenum readError = glGetError();
    glPixelStorei(GL_PACK_ALIGNMENT, previousAlignment);
    if (readError != GL_NO_ERROR) {
        Log::write("screenshot", "glReadPixels failed (0x%04x); nothing written to %s",
                   static_cast<unsigned>(readError), path.c_str());
        return false;
    }

    // A screen shows colour only: the framebuffer's alpha (less than opaque where translucent text or
    // pictures were blended in) would make a picture viewer show those pixels paler than the player sees.
    for (size_t i = 3; i < pixels.size(); i += 4) {
        pixels[i] = 255;
    }

    // GL's first row is the bottom of the picture; a PNG's first row is its top.
    std::vector<unsigned char> row(rowBytes, 0);
    for (size_t top = 0, bottom = static_cast<size_t>(height) - 1; top < bottom; ++top, --bottom) {
        unsigned char* const upper = pixels.data() + top * rowBytes;
        unsigned char* const lower = pixels.data() + bottom * rowBytes;
        std::memcpy(row.data(), upper, rowBytes);
        std::memcpy(upper, lower, rowBytes);
        std::memcpy(lower, row.data(), rowBytes);
    }
    return PngDecoder::writeRgba(path, width, height, pixels.data());
}

}  // namespace engine
