// The pixels of one decoded OPD image: 32-bit RGBA, rows from the top row down, no gaps between rows.
// OpenOpd makes it; whoever asked for it (TextureGL, the content tools) owns it and uploads or converts it.
#pragma once

#include <memory>

class OpdImage {
public:
    // All fields zero.
    OpdImage() = default;
    // Takes the pixels over. `byteCount` is width * height * 4; the allocation may be larger (the decoder
    // reconstructs rows where it inflated them). An image without pixels keeps its size.
    OpdImage(std::unique_ptr<unsigned char[]> pixels, int byteCount, int width, int height);

    OpdImage(const OpdImage&) = delete;
    OpdImage& operator=(const OpdImage&) = delete;

    // nullptr for an image whose type has no decoder.
    const unsigned char* getPixels() const { return pixels_.get(); }
    int getByteCount() const { return byteCount_; }
    int getWidth() const { return width_; }
    int getHeight() const { return height_; }

private:
    std::unique_ptr<unsigned char[]> pixels_;
    int byteCount_ = 0;
    int width_ = 0;
    int height_ = 0;
};
