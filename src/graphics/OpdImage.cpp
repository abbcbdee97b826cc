/*
 * Holds a decoded picture's buffer and size; without pixels the byte count is zero.
 */
#include "graphics/OpdImage.h"

#include <utility>

OpdImage::OpdImage(std::unique_ptr<unsigned char[]> pixels, const int byteCount, const int width,
                   const int height)
    : pixels_(std::move(pixels)), byteCount_(pixels_ ? byteCount : 0), width_(width), height_(height) {}
