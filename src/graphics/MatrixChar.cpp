#include "graphics/MatrixChar.h"

#include <algorithm>
#include <utility>

namespace {

constexpr int kFallbackSize = 16;

int bytesPerRow(int size) {
    return size > 0 ? (size + 7) / 8 : 0;
}

}  // namespace

MatrixChar::MatrixChar()
    : size_(kFallbackSize), bitmap_(static_cast<size_t>(bytesPerRow(kFallbackSize) * kFallbackSize), 0xFF) {}

MatrixChar::MatrixChar(int utfId, int gbkId, int size, std::vector<unsigned char> bitmap)
    : utfId_(utfId), gbkId_(gbkId), size_(std::max(size, 0)), bitmap_(std::move(bitmap)) {
    // Missing bytes read as blank in getPixelData, so a short record costs no more memory than it has bytes.
    const size_t full = static_cast<size_t>(bytesPerRow(size_)) * static_cast<size_t>(size_);
    if (bitmap_.size() > full) {
        bitmap_.resize(full);
    }
}

std::vector<unsigned char> MatrixChar::getPixelData() {
    const size_t side = static_cast<size_t>(size_);
    const size_t stride = static_cast<size_t>(bytesPerRow(size_));
    std::vector<unsigned char> pixels(side * side * 4, 0);
    int rightmost = -1;
    for (size_t row = 0; row < side; ++row) {
        // Rows are stored bottom-up in the file; textures want the top row first.
        const size_t stored = side - 1 - row;
        for (size_t column = 0; column < side; ++column) {
            const size_t at = stored * stride + column / 8;
            const unsigned char byte = at < bitmap_.size() ? bitmap_[at] : 0;
            if ((byte & (0x80u >> (column % 8))) == 0) {
                continue;
            }
            unsigned char* const pixel = &pixels[(row * side + column) * 4];
            std::fill(pixel, pixel + 4, static_cast<unsigned char>(255));
            rightmost = std::max(rightmost, static_cast<int>(column));
        }
    }
    advance_ = rightmost + 1 > 0 ? rightmost + 1 : 1;
    return pixels;
}
