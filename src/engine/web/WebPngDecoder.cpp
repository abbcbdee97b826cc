// engine::PngDecoder for the browser build, which leaves out libpng: the game's packed resources hold no PNG
// (its images are OPD), so a PNG is read only if the page's preloading decoded it with the browser's own
// image decoder. Screenshots are the page's business (the canvas), not files.
#include <emscripten/emscripten.h>

#include <cstdlib>
#include <cstring>

#include "engine/Log.h"
#include "engine/PngDecoder.h"

namespace engine {

namespace {

constexpr const char* kTag = "png";

}  // namespace

bool PngDecoder::decode(const unsigned char*, size_t, Image& out) {
    out = Image();
    Log::write(kTag, "no PNG decoding from memory in the browser build");
    return false;
}

bool PngDecoder::decodeFile(const std::string& path, Image& out) {
    out = Image();
    int width = 0;
    int height = 0;
    char* const pixels = emscripten_get_preloaded_image_data(path.c_str(), &width, &height);
    if (pixels == nullptr || width <= 0 || height <= 0) {
        std::free(pixels);
        Log::write(kTag, "%s was not decoded by the page", path.c_str());
        return false;
    }
    out.width = width;
    out.height = height;
    out.hasAlpha = true;
    out.pixels.resize(static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
    std::memcpy(out.pixels.data(), pixels, out.pixels.size());
    std::free(pixels);
    return true;
}

bool PngDecoder::writeRgba(const std::string& path, int, int, const unsigned char*) {
    Log::write(kTag, "no PNG file %s in the browser build", path.c_str());
    return false;
}

}  // namespace engine
