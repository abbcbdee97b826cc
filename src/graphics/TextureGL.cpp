#include "graphics/TextureGL.h"

#include <GLES2/gl2.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "engine/FileUtils.h"
#include "engine/Log.h"
#include "engine/PngDecoder.h"
#include "graphics/OpdImage.h"
#include "graphics/OpenOpd.h"
#include "graphics/RendererState.h"
#include "graphics/TextureChanges.h"

namespace {

constexpr const char* kTag = "TextureGL";

bool endsWith(const std::string& text, const char* suffix) {
    const std::string end(suffix);
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// Every texture alive, for a GL context given back blank.
std::vector<TextureGL*>& everyTexture() {
    static std::vector<TextureGL*> all;
    return all;
}

}  // namespace

TextureGL::TextureGL(const char* path) : fullPath_(engine::FileUtils::fullPathForFilename(path ? path : "")) {
    everyTexture().push_back(this);
    load();
}

void TextureGL::load() {
    if (endsWith(fullPath_, "png")) {
        loadPng(fullPath_.c_str());
    } else if (endsWith(fullPath_, "opd")) {
        loadOpd(fullPath_.c_str());
    } else {
        engine::Log::write(kTag, "no loader for %s", fullPath_.c_str());
    }
}

void TextureGL::forgetAll() {
    for (TextureGL* const texture : everyTexture()) {
        texture->texture_ = 0;
        texture->slot_.texture = 0;
    }
}

void TextureGL::remakeAll() {
    for (TextureGL* const texture : everyTexture()) {
        if (texture->texture_ == 0) {
            texture->load();
        }
    }
}

TextureGL::~TextureGL() {
    std::vector<TextureGL*>& all = everyTexture();
    // In the order they were made: images placed anew in a context given back are placed as they came.
    all.erase(std::remove(all.begin(), all.end(), this), all.end());
    if (slot_.page != nullptr) {
        TextureAtlas::release(slot_);
    } else if (texture_ != 0) {
        // Pending quads may still sample this image.
        TextureChanges::announce(true);
        const GLuint name = texture_;
        glDeleteTextures(1, &name);
    }
}

void TextureGL::loadOpd(const char* fullPath) {
    const std::unique_ptr<OpdImage> image(OpenOpd::load(fullPath));
    if (!image || image->getPixels() == nullptr) {
        return;
    }
    upload(image->getPixels(), image->getWidth(), image->getHeight(), true);
}

void TextureGL::loadPng(const char* fullPath) {
    engine::Image image;
    if (!engine::PngDecoder::decodeFile(fullPath, image)) {
        return;
    }
    upload(image.pixels.data(), image.width, image.height, image.hasAlpha);
}

void TextureGL::upload(const unsigned char* pixels, const int width, const int height, const bool hasAlpha) {
    // Made again in a context given back: the image it was, in the place it had.
    const bool again = width_ > 0;
    if (again && (width != width_ || height != height_)) {
        engine::Log::write(kTag, "%s is %dx%d now, not %dx%d; left blank", fullPath_.c_str(), width, height,
                           width_, height_);
        return;
    }
    if (slot_.page != nullptr) {
        TextureAtlas::refill(slot_, pixels, width, height, hasAlpha);
        texture_ = slot_.texture;
        return;
    }
    // An image that found no page while the context was lost takes its place now, as it would have then.
    if (!ownTexture_ && TextureAtlas::fits(width, height) &&
        TextureAtlas::add(pixels, width, height, hasAlpha, slot_)) {
        texture_ = slot_.texture;
    } else {
        texture_ = createTexture(pixels, width, height, hasAlpha);
        ownTexture_ = texture_ != 0 || (RendererState::contextLost && !TextureAtlas::fits(width, height));
    }
    if (again) {
        return;
    }
    // Without a context the image is known all the same; its texels come when the context does.
    if (texture_ != 0 || slot_.page != nullptr || RendererState::contextLost) {
        width_ = width;
        height_ = height;
        opaque_ = true;
        if (hasAlpha) {
            const size_t count = static_cast<size_t>(width) * static_cast<size_t>(height);
            for (size_t i = 0; i < count && opaque_; ++i) {
                opaque_ = pixels[i * 4 + 3] == 255;
            }
        }
        // What hides what is only worth knowing for sprite-sized pictures; the large translucent ones
        // are panels and glows.
        constexpr int kMostSearched = 256 * 256;
        if (opaque_) {
            opaqueArea_ = TexelRect{0, 0, width, height};
        } else if (width * height <= kMostSearched) {
            opaqueArea_ = largestOpaqueArea(pixels, width, height);
        }
    }
}

TexelRect TextureGL::largestOpaqueArea(const unsigned char* pixels, const int width, const int height) {
    // Row by row, the run of opaque texels above each column ends in a histogram; the largest rectangle
    // under each histogram, found with a stack of rising bars, is the largest one ending on that row.
    TexelRect best;
    long bestArea = 0;
    std::vector<int> run(static_cast<size_t>(width) + 1, 0);
    std::vector<int> rising;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const bool opaque = pixels[(static_cast<size_t>(y) * width + x) * 4 + 3] == 255;
            run[x] = opaque ? run[x] + 1 : 0;
        }
        rising.clear();
        // The bar of height 0 past the last column empties the stack.
        for (int x = 0; x <= width; ++x) {
            while (!rising.empty() && run[rising.back()] >= run[x]) {
                const int tall = run[rising.back()];
                rising.pop_back();
                const int left = rising.empty() ? 0 : rising.back() + 1;
                const long area = static_cast<long>(tall) * (x - left);
                if (area > bestArea) {
                    bestArea = area;
                    best = TexelRect{left, y + 1 - tall, x, y + 1};
                }
            }
            rising.push_back(x);
        }
    }
    return best;
}

unsigned int TextureGL::createTexture(const unsigned char* pixels, const int width, const int height,
                                      const bool hasAlpha) {
    if (pixels == nullptr || width <= 0 || height <= 0 || RendererState::contextLost) {
        return 0;
    }
    TextureChanges::announce(false);
    // Rows are tightly packed, whatever their length.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    GLuint name = 0;
    glGenTextures(1, &name);
    glBindTexture(GL_TEXTURE_2D, name);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    // The first row uploaded is the image's top row, so texture coordinate v = 0 is the top.
    const GLenum format = hasAlpha ? GL_RGBA : GL_RGB;
    glTexImage2D(GL_TEXTURE_2D, 0, static_cast<GLint>(format), width, height, 0, format, GL_UNSIGNED_BYTE,
                 pixels);
    return name;
}
