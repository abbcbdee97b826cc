#include "engine/PngDecoder.h"

#include <png.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <new>

#include "engine/Log.h"

namespace engine {

namespace {

const char kTag[] = "png";
// Larger than any picture the game or a screenshot uses; a header claiming more is not worth the memory.
const png_uint_32 kMaxSide = 16384;
const size_t kMaxPixelBytes = size_t{256} << 20;
const size_t kMaxFileBytes = size_t{64} << 20;
const size_t kSignatureBytes = 8;
// Each chunk is a length, a type, the data and a checksum.
const size_t kChunkHeaderBytes = 8;
const size_t kChunkChecksumBytes = 4;

// What libpng's callbacks share with us. It stays trivially destructible: libpng longjmps across the
// frames that touch it.
struct Context {
    const unsigned char* data = nullptr;
    size_t size = 0;
    size_t offset = 0;
    char message[256] = {};
};

void onError(png_structp png, png_const_charp message) {
    auto* const context = static_cast<Context*>(png_get_error_ptr(png));
    std::snprintf(context->message, sizeof context->message, "%s", message);
    png_longjmp(png, 1);
}

// Warnings are about ancillary chunks that decoding skips; the picture is still right.
void onWarning(png_structp, png_const_charp) {}

void readFromMemory(png_structp png, png_bytep into, png_size_t count) {
    auto* const context = static_cast<Context*>(png_get_io_ptr(png));
    if (count > context->size - context->offset) {
        png_error(png, "the file ends early");
    }
    std::memcpy(into, context->data + context->offset, count);
    context->offset += count;
}

uint32_t readU32(const unsigned char* bytes) {
    return (uint32_t{bytes[0]} << 24) | (uint32_t{bytes[1]} << 16) | (uint32_t{bytes[2]} << 8) | bytes[3];
}

// libpng allocates the whole length a chunk claims before reading it, and only warns when that passes its
// own limit, so a few hundred bytes could make it ask for two gigabytes. Decoding reads up to IEND, so a
// file whose chunks run past its end before IEND can never decode; refusing it first keeps every chunk
// buffer within the size of the file.
bool chunksFitTheFile(const unsigned char* const data, const size_t size) {
    size_t at = kSignatureBytes;
    while (size - at >= kChunkHeaderBytes) {
        const size_t left = size - at - kChunkHeaderBytes;
        const uint32_t length = readU32(data + at);
        if (left < kChunkChecksumBytes || length > left - kChunkChecksumBytes) {
            return false;
        }
        if (std::memcmp(data + at + 4, "IEND", 4) == 0) {
            return true;
        }
        at += kChunkHeaderBytes + length + kChunkChecksumBytes;
    }
    return false;
}

// The one function that calls setjmp. The buffers it fills are owned by the caller, whose frame the jump
// never crosses, so nothing with a destructor is skipped.
bool readImage(png_structp png, png_infop info, Image& image, std::vector<png_bytep>& rows) {
    if (setjmp(png_jmpbuf(png))) {
        return false;
    }
    png_read_info(png, info);
    const png_uint_32 width = png_get_image_width(png, info);
    const png_uint_32 height = png_get_image_height(png, info);
    const int colourType = png_get_color_type(png, info);
    const bool hasAlpha = (colourType & PNG_COLOR_MASK_ALPHA) != 0 || png_get_valid(png, info, PNG_INFO_tRNS);

    // Palette to RGB, grey below 8 bits to 8, tRNS to an alpha channel, 16 bits to 8, grey to RGB, and
    // the seven interlace passes merged into whole rows.
    png_set_expand(png);
    png_set_scale_16(png);
    png_set_gray_to_rgb(png);
    png_set_interlace_handling(png);
    png_read_update_info(png, info);

    const size_t channels = hasAlpha ? 4 : 3;
    const size_t rowBytes = size_t{width} * channels;
    if (png_get_channels(png, info) != channels || png_get_rowbytes(png, info) != rowBytes) {
        png_error(png, "unexpected pixel layout after expansion");
    }
    if (rowBytes * height > kMaxPixelBytes) {
        png_error(png, "image too large");
    }
    image.width = static_cast<int>(width);
    image.height = static_cast<int>(height);
    image.hasAlpha = hasAlpha;
    image.pixels.resize(rowBytes * height);
    rows.resize(height);
    for (png_uint_32 y = 0; y < height; ++y) {
        rows[y] = image.pixels.data() + y * rowBytes;
    }
    png_read_image(png, rows.data());
    // Reading up to IEND is what tells a complete file from one cut after its pixel data.
    png_read_end(png, nullptr);
    return true;
}

bool writeImage(png_structp png, png_infop info, std::FILE* file, const int width, const int height,
                std::vector<png_bytep>& rows) {
    if (setjmp(png_jmpbuf(png))) {
        return false;
    }
    png_init_io(png, file);
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
                 PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    png_write_image(png, rows.data());
    png_write_end(png, nullptr);
    return true;
}

bool decodeNamed(const unsigned char* data, const size_t size, const char* name, Image& out) {
    out = Image{};
    if (data == nullptr || size < kSignatureBytes || png_sig_cmp(data, 0, kSignatureBytes) != 0) {
        Log::write(kTag, "%s: not a PNG file", name);
        return false;
    }
    if (!chunksFitTheFile(data, size)) {
        Log::write(kTag, "%s: damaged PNG: the chunks run past the end of the file", name);
        return false;
    }
    Context context;
    context.data = data;
    context.size = size;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &context, onError, onWarning);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (info == nullptr) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        Log::write(kTag, "%s: out of memory", name);
        return false;
    }
    png_set_read_fn(png, &context, readFromMemory);
    png_set_user_limits(png, kMaxSide, kMaxSide);

    Image image;
    std::vector<png_bytep> rows;
    bool ok = false;
    try {
        ok = readImage(png, info, image, rows);
    } catch (const std::bad_alloc&) {
        std::snprintf(context.message, sizeof context.message, "out of memory");
    }
    png_destroy_read_struct(&png, &info, nullptr);
    if (!ok) {
        Log::write(kTag, "%s: damaged PNG: %s", name, context.message);
        return false;
    }
    out = std::move(image);
    return true;
}

}  // namespace

bool PngDecoder::decode(const unsigned char* data, const size_t size, Image& out) {
    return decodeNamed(data, size, "PNG in memory", out);
}

bool PngDecoder::decodeFile(const std::string& path, Image& out) {
    out = Image{};
    std::FILE* const file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) {
        Log::write(kTag, "cannot open %s: %s", path.c_str(), std::strerror(errno));
        return false;
    }
    std::vector<unsigned char> bytes;
    unsigned char buffer[64 * 1024];
    bool tooLarge = false;
    for (;;) {
        const size_t got = std::fread(buffer, 1, sizeof buffer, file);
        if (bytes.size() + got > kMaxFileBytes) {
            tooLarge = true;
            break;
        }
        bytes.insert(bytes.end(), buffer, buffer + got);
        if (got < sizeof buffer) {
            break;
        }
    }
    const bool readError = std::ferror(file) != 0;
    std::fclose(file);
    if (readError || tooLarge) {
        Log::write(kTag, "cannot read %s: %s", path.c_str(), tooLarge ? "file too large" : "read error");
        return false;
    }
    return decodeNamed(bytes.data(), bytes.size(), path.c_str(), out);
}

bool PngDecoder::writeRgba(const std::string& path, const int width, const int height,
                           const unsigned char* rgba) {
    if (width <= 0 || height <= 0 || static_cast<png_uint_32>(width) > kMaxSide ||
        static_cast<png_uint_32>(height) > kMaxSide || rgba == nullptr) {
        Log::write(kTag, "cannot write %s: bad image %dx%d", path.c_str(), width, height);
        return false;
    }
    std::FILE* const file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) {
        Log::write(kTag, "cannot create %s: %s", path.c_str(), std::strerror(errno));
        return false;
    }
    Context context;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &context, onError, onWarning);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    bool ok = info != nullptr;
    if (ok) {
        // libpng's row type is not const, but writing only reads the rows.
        auto* const pixels = const_cast<unsigned char*>(rgba);
        const size_t rowBytes = static_cast<size_t>(width) * 4;
        std::vector<png_bytep> rows(static_cast<size_t>(height));
        for (size_t y = 0; y < rows.size(); ++y) {
            rows[y] = pixels + y * rowBytes;
        }
        ok = writeImage(png, info, file, width, height, rows);
    } else {
        std::snprintf(context.message, sizeof context.message, "out of memory");
    }
    png_destroy_write_struct(&png, &info);
    const bool closed = std::fclose(file) == 0;
    if (!ok || !closed) {
        std::remove(path.c_str());
        Log::write(kTag, "cannot write %s: %s", path.c_str(), ok ? "close failed" : context.message);
        return false;
    }
    return true;
}

}  // namespace engine
