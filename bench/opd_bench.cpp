// The cost of decoding an OPD image from memory, against two references measured in the same run on the
// same pixels: libpng decoding them stored as a PNG (written by libpng at its default settings), and bare
// zlib uncompress of the OPD's own data block, the floor for any decoder of a zlib-compressed format.
// Three pictures: a 640x960 screen of flat shapes and gradients, the same with a little noise, and a 60x60
// sprite. The ratios are printed at the end, with the goals beside them.
#include <benchmark/benchmark.h>
#include <png.h>
#include <zlib.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "engine/Inflate.h"
#include "graphics/OpdImage.h"
#include "graphics/OpdWriter.h"
#include "graphics/OpenOpd.h"

namespace {

using Bytes = std::vector<unsigned char>;

struct Canvas {
    int width;
    int height;
    Bytes rgba;

    Canvas(int w, int h) : width(w), height(h), rgba(static_cast<size_t>(w) * h * 4, 0) {}

    unsigned char* at(int x, int y) { return &rgba[(static_cast<size_t>(y) * width + x) * 4]; }

    // Paints `colour` over the pixel with `coverage` (0..1), as a shape's anti-aliased edge does.
    void blend(int x, int y, const float colour[4], float coverage) {
        unsigned char* const p = at(x, y);
        const float alpha = colour[3] * coverage;
        const float under = p[3] / 255.0f * (1 - alpha);
        const float out = alpha + under;
        for (int k = 0; k < 3; ++k) {
            const float mixed = out > 0 ? (colour[k] * alpha + p[k] / 255.0f * under) / out : 0;
            p[k] = static_cast<unsigned char>(std::lround(mixed * 255));
        }
        p[3] = static_cast<unsigned char>(std::lround(out * 255));
    }

    void disc(float cx, float cy, float radius, const float colour[4]) {
        for (int y = std::max(0, static_cast<int>(cy - radius - 1));
             y < std::min(height, static_cast<int>(cy + radius + 2)); ++y) {
            for (int x = std::max(0, static_cast<int>(cx - radius - 1));
                 x < std::min(width, static_cast<int>(cx + radius + 2)); ++x) {
                const float d = std::hypot(x + 0.5f - cx, y + 0.5f - cy);
                const float coverage = std::clamp(radius - d + 0.5f, 0.0f, 1.0f);
                if (coverage > 0) {
                    blend(x, y, colour, coverage);
                }
            }
        }
    }

    void box(int left, int top, int right, int bottom, const float colour[4]) {
        for (int y = top; y < bottom; ++y) {
            for (int x = left; x < right; ++x) {
                blend(x, y, colour, 1);
            }
        }
    }
};

// A game screen: a sky gradient, a board of flat tiles, round buttons, a translucent panel, and a
// transparent strip where the engine shows what lies beneath.
Bytes screen() {
    Canvas c(640, 960);
    for (int y = 0; y < c.height; ++y) {
        for (int x = 0; x < c.width; ++x) {
            unsigned char* const p = c.at(x, y);
            p[0] = static_cast<unsigned char>(40 + y * 120 / c.height);
            p[1] = static_cast<unsigned char>(90 + y * 100 / c.height);
            p[2] = static_cast<unsigned char>(200 - y * 80 / c.height);
            p[3] = y < 40 ? 0 : 255;
        }
    }
    const float tiles[4][4] = {
        {0.9f, 0.2f, 0.2f, 1}, {0.2f, 0.8f, 0.3f, 1}, {0.2f, 0.4f, 0.9f, 1}, {0.95f, 0.85f, 0.2f, 1}};
    for (int row = 0; row < 10; ++row) {
        for (int column = 0; column < 9; ++column) {
            const int left = 50 + column * 60;
            const int top = 250 + row * 60;
            c.box(left + 2, top + 2, left + 58, top + 58, tiles[(row * 7 + column * 3) % 4]);
        }
    }
    // A horizontal gradient band for the score bar.
    for (int y = 150; y < 200; ++y) {
        for (int x = 40; x < 600; ++x) {
            const float colour[4] = {(x - 40) / 560.0f, 0.3f, 1 - (x - 40) / 560.0f, 1};
            c.blend(x, y, colour, 1);
        }
    }
    const float white[4] = {1, 1, 1, 1};
    const float shadow[4] = {0, 0, 0, 0.35f};
    for (int i = 0; i < 4; ++i) {
        c.disc(110.0f + i * 140, 900, 44, shadow);
        c.disc(106.0f + i * 140, 896, 42, white);
        c.disc(106.0f + i * 140, 896, 30, tiles[i]);
    }
    const float panel[4] = {0.1f, 0.1f, 0.2f, 0.6f};
    c.box(80, 60, 560, 130, panel);
    return c.rgba;
}

// The screen with a little noise on every colour, as a photographic or dithered picture has.
Bytes noisyScreen() {
    Bytes rgba = screen();
    std::mt19937 random(1);
    for (size_t i = 0; i < rgba.size(); ++i) {
        if (i % 4 != 3) {
            const int noisy = rgba[i] + static_cast<int>(random() % 7) - 3;
            rgba[i] = static_cast<unsigned char>(std::clamp(noisy, 0, 255));
        }
    }
    return rgba;
}

// A block sprite: a ball lit from the upper left, with a soft shadow, on a transparent ground.
Bytes sprite() {
    Canvas c(60, 60);
    const float shadow[4] = {0, 0, 0, 0.3f};
    c.disc(32, 33, 27, shadow);
    for (int y = 0; y < c.height; ++y) {
        for (int x = 0; x < c.width; ++x) {
            const float d = std::hypot(x + 0.5f - 29, y + 0.5f - 29);
            const float coverage = std::clamp(26 - d + 0.5f, 0.0f, 1.0f);
            if (coverage > 0) {
                const float light = 1 - std::min(1.0f, std::hypot(x - 20.0f, y - 20.0f) / 40);
                const float colour[4] = {0.35f + 0.65f * light, 0.1f + 0.5f * light * light,
                                         0.15f + 0.4f * light, 1};
                c.blend(x, y, colour, coverage);
            }
        }
    }
    return c.rgba;
}

// libpng at its defaults, writing to and reading from memory.

void appendToBytes(png_structp png, png_bytep data, png_size_t size) {
    auto* const out = static_cast<Bytes*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + size);
}

bool writePng(png_structp png, png_infop info, const Bytes& rgba, int width, int height, Bytes& out) {
    if (setjmp(png_jmpbuf(png))) {
        return false;
    }
    png_set_write_fn(png, &out, appendToBytes, nullptr);
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
                 PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < height; ++y) {
        png_write_row(png, &rgba[static_cast<size_t>(y) * width * 4]);
    }
    png_write_end(png, nullptr);
    return true;
}

Bytes pngOf(const Bytes& rgba, int width, int height) {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    Bytes out;
    if (!writePng(png, info, rgba, width, height, out)) {
        out.clear();
    }
    png_destroy_write_struct(&png, &info);
    return out;
}

struct MemoryReader {
    const unsigned char* data;
    size_t size;
    size_t at;
};

void readFromMemory(png_structp png, png_bytep into, png_size_t count) {
    auto* const reader = static_cast<MemoryReader*>(png_get_io_ptr(png));
    if (count > reader->size - reader->at) {
        png_error(png, "the file ends early");
    }
    std::memcpy(into, reader->data + reader->at, count);
    reader->at += count;
}

// A decoded picture, allocated as the OPD decoder allocates its own: uninitialised, filled by the decoder.
struct Decoded {
    std::unique_ptr<unsigned char[]> pixels;
    std::vector<png_bytep> rows;
    size_t size = 0;
};

bool readPng(png_structp png, png_infop info, Decoded& out) {
    if (setjmp(png_jmpbuf(png))) {
        return false;
    }
    png_read_info(png, info);
    // Whatever the file holds comes out as 8-bit RGBA; for these files every step is already a no-op.
    png_set_expand(png);
    png_set_strip_16(png);
    png_set_gray_to_rgb(png);
    png_set_add_alpha(png, 0xFF, PNG_FILLER_AFTER);
    png_read_update_info(png, info);
    const size_t rowBytes = png_get_rowbytes(png, info);
    const png_uint_32 height = png_get_image_height(png, info);
    out.size = rowBytes * height;
    out.pixels.reset(new unsigned char[out.size]);
    out.rows.resize(height);
    for (png_uint_32 y = 0; y < height; ++y) {
        out.rows[y] = out.pixels.get() + rowBytes * y;
    }
    png_read_image(png, out.rows.data());
    png_read_end(png, nullptr);
    return true;
}

bool decodePng(const Bytes& file, Decoded& out) {
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    MemoryReader reader{file.data(), file.size(), 0};
    png_set_read_fn(png, &reader, readFromMemory);
    const bool ok = readPng(png, info, out);
    png_destroy_read_struct(&png, &info, nullptr);
    return ok;
}

struct Subject {
    std::string name;
    int width = 0;
    int height = 0;
    Bytes rgba;
    Bytes opd;
    Bytes png;
    // The OPD's zlib block, and what it inflates to.
    const unsigned char* data = nullptr;
    size_t dataSize = 0;
    size_t inflatedSize = 0;
    // Microseconds per decode of each timed repetition; the report takes their medians.
    std::vector<double> opdMicros;
    std::vector<double> opdZlibMicros;
    std::vector<double> pngMicros;
    std::vector<double> uncompressMicros;
};

double median(std::vector<double> samples) {
    if (samples.empty()) {
        return 0.0;
    }
    std::sort(samples.begin(), samples.end());
    return samples[samples.size() / 2];
}

uint32_t bigEndian32(const unsigned char* bytes) {
    return (uint32_t{bytes[0]} << 24) | (uint32_t{bytes[1]} << 16) | (uint32_t{bytes[2]} << 8) | bytes[3];
}

void fail(const std::string& what) {
    std::fprintf(stderr, "opd_bench: %s\n", what.c_str());
    std::exit(1);
}

// Writes both files and checks that each decodes to the picture before anything is timed.
Subject subject(const std::string& name, int width, int height, Bytes rgba) {
    Subject s;
    s.name = name;
    s.width = width;
    s.height = height;
    s.rgba = std::move(rgba);
    s.opd = OpdWriter::write(s.rgba.data(), width, height);
    s.png = pngOf(s.rgba, width, height);
    if (s.opd.empty() || s.png.empty()) {
        fail(name + ": cannot write the files");
    }
    const int type = s.opd[13];
    const size_t at = type == OpenOpd::TYPE_INDEX ? 18 + bigEndian32(&s.opd[14]) : 14;
    s.dataSize = bigEndian32(&s.opd[at]);
    s.data = &s.opd[at + 4];
    const int n = type == OpenOpd::TYPE_INDEX ? 1 : type == OpenOpd::TYPE_RGB ? 3 : 4;
    s.inflatedSize = (static_cast<size_t>(width) * n + 1) * height;

    const std::unique_ptr<OpdImage> image(OpenOpd::decode(s.opd.data(), static_cast<int>(s.opd.size())));
    if (!image || image->getByteCount() != static_cast<int>(s.rgba.size()) ||
        std::memcmp(image->getPixels(), s.rgba.data(), s.rgba.size()) != 0) {
        fail(name + ": the OPD file does not decode to the picture");
    }
    Decoded decoded;
    if (!decodePng(s.png, decoded) || decoded.size != s.rgba.size() ||
        std::memcmp(decoded.pixels.get(), s.rgba.data(), s.rgba.size()) != 0) {
        fail(name + ": the PNG file does not decode to the picture");
    }
    std::printf("%s: %dx%d, OPD type %d, %zu bytes (data %zu); PNG %zu bytes\n", name.c_str(), width, height,
                type, s.opd.size(), s.dataSize, s.png.size());
    return s;
}

// Keeps the repetition's time per decode; the framework's short trial runs (a few iterations) are left out.
void record(std::vector<double>& samples, std::chrono::steady_clock::time_point start,
            const benchmark::State& state) {
    const double elapsed =
        std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count();
    if (state.iterations() >= 10) {
        samples.push_back(elapsed / static_cast<double>(state.iterations()));
    }
}

void opdDecode(benchmark::State& state, Subject* s) {
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        const std::unique_ptr<OpdImage> image(
            OpenOpd::decode(s->opd.data(), static_cast<int>(s->opd.size())));
        benchmark::DoNotOptimize(image->getPixels());
    }
    record(s->opdMicros, start, state);
}

// The decoder as it was: the same code with zlib's uncompress as the engine's inflate.
void opdDecodeZlib(benchmark::State& state, Subject* s) {
    engine::installInflate(engine::zlibInflate);
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        const std::unique_ptr<OpdImage> image(
            OpenOpd::decode(s->opd.data(), static_cast<int>(s->opd.size())));
        benchmark::DoNotOptimize(image->getPixels());
    }
    record(s->opdZlibMicros, start, state);
    engine::installInflate(nullptr);
}

void libpngDecode(benchmark::State& state, Subject* s) {
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        Decoded decoded;
        decodePng(s->png, decoded);
        benchmark::DoNotOptimize(decoded.pixels.get());
    }
    record(s->pngMicros, start, state);
}

void bareUncompress(benchmark::State& state, Subject* s) {
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        const std::unique_ptr<unsigned char[]> inflated(new unsigned char[s->inflatedSize]);
        uLongf size = s->inflatedSize;
        uncompress(inflated.get(), &size, s->data, static_cast<uLong>(s->dataSize));
        benchmark::DoNotOptimize(inflated.get());
    }
    record(s->uncompressMicros, start, state);
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    std::vector<Subject> subjects;
    subjects.push_back(subject("screen", 640, 960, screen()));
    subjects.push_back(subject("noisy_screen", 640, 960, noisyScreen()));
    subjects.push_back(subject("sprite", 60, 60, sprite()));
    struct Variant {
        const char* label;
        void (*run)(benchmark::State&, Subject*);
    };
    const Variant variants[] = {{"OpdDecode", opdDecode},
                                {"OpdDecodeZlib", opdDecodeZlib},
                                {"LibpngDecode", libpngDecode},
                                {"Uncompress", bareUncompress}};
    for (Subject& s : subjects) {
        for (const Variant& v : variants) {
            benchmark::RegisterBenchmark((std::string(v.label) + "/" + s.name).c_str(), v.run, &s)
                ->Repetitions(5)
                ->ReportAggregatesOnly(true)
                ->Unit(benchmark::kMicrosecond);
        }
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    std::printf("\nmedians of 5 repetitions\n%-14s %10s %12s %10s %12s %11s %16s %14s\n", "picture", "OPD us",
                "OPD zlib us", "libpng us", "uncompress us", "OPD/libpng", "OPD zlib/libpng",
                "OPD/uncompress");
    for (const Subject& s : subjects) {
        const double opd = median(s.opdMicros);
        const double zlib = median(s.opdZlibMicros);
        const double png = median(s.pngMicros);
        const double bare = median(s.uncompressMicros);
        std::printf("%-14s %10.1f %12.1f %10.1f %12.1f %11.2f %16.2f %14.2f\n", s.name.c_str(), opd, zlib,
                    png, bare, opd / png, zlib / png, opd / bare);
    }
    std::printf(
        "goals: OPD/libpng at most 0.60 on every picture (libdeflate inflate); OPD/uncompress at most "
        "2.00\n");
    return 0;
}
