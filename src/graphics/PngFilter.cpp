#include "graphics/PngFilter.h"

#include <cstdint>
#include <cstring>

namespace {

using Byte = unsigned char;

// The decoder spends most of its time here, so each filter has its own loop, and each step of a loop
// handles a whole pixel in a vector register (the compiler maps these types onto SSE2 or NEON). The first
// pixel of a row, whose left neighbours are zeros, is handled before the loop, and the left and up-left
// pixels are carried in locals, so the loop over the rest of the row has neither a test nor a reload of
// what it just wrote. Rows hold whole pixels: n is a multiple of BPP.
//
// Writes go at or behind the bytes being read (out may be in, or lie before it), and every pixel is read
// before it is written, so the loops stay right where the buffers overlap.

// A pixel's bytes, and the same widened to 16 bits where sums must not wrap.
typedef uint8_t PixelBytes __attribute__((vector_size(4)));
typedef int16_t PixelWords __attribute__((vector_size(8)));
// Sixteen bytes of a row, for the filter that has no dependence along the row.
typedef uint8_t Chunk __attribute__((vector_size(16)));

template <int BPP>
PixelBytes loadBytes(const Byte* p) {
    PixelBytes pixel = {};
    std::memcpy(&pixel, p, BPP);
    return pixel;
}

template <int BPP>
void storeBytes(Byte* p, const PixelBytes pixel) {
    std::memcpy(p, &pixel, BPP);
}

template <int BPP>
PixelWords loadWords(const Byte* p) {
    return __builtin_convertvector(loadBytes<BPP>(p), PixelWords);
}

// Keeps the low byte of each lane: the sums are modulo 256.
template <int BPP>
void storeWords(Byte* p, const PixelWords pixel) {
    storeBytes<BPP>(p, __builtin_convertvector(pixel, PixelBytes));
}

PixelWords magnitude(const PixelWords v) {
    const PixelWords sign = v >> 15;
    return (v ^ sign) - sign;
}

void copyRow(const Byte* in, Byte* out, const int n) {
    if (out != in) {
        std::memmove(out, in, static_cast<size_t>(n));
    }
}

template <int BPP>
void reconstructSub(const Byte* in, Byte* out, const int n) {
    PixelBytes left = loadBytes<BPP>(in);
    storeBytes<BPP>(out, left);
    for (int i = BPP; i < n; i += BPP) {
        left += loadBytes<BPP>(in + i);
        storeBytes<BPP>(out + i, left);
    }
}

void reconstructUp(const Byte* in, Byte* out, const Byte* prior, const int n) {
    int i = 0;
    for (; i + 16 <= n; i += 16) {
        Chunk bytes;
        Chunk up;
        std::memcpy(&bytes, in + i, 16);
        std::memcpy(&up, prior + i, 16);
        bytes += up;
        std::memcpy(out + i, &bytes, 16);
    }
    for (; i < n; ++i) {
        out[i] = static_cast<Byte>(in[i] + prior[i]);
    }
}

template <int BPP>
void reconstructAverage(const Byte* in, Byte* out, const Byte* prior, const int n) {
    PixelWords left = (loadWords<BPP>(in) + (loadWords<BPP>(prior) >> 1)) & 0xFF;
    storeWords<BPP>(out, left);
    for (int i = BPP; i < n; i += BPP) {
        left = (loadWords<BPP>(in + i) + ((left + loadWords<BPP>(prior + i)) >> 1)) & 0xFF;
        storeWords<BPP>(out + i, left);
    }
}

// Average on the top row, where the row above reads as zeros.
template <int BPP>
void reconstructAverageTop(const Byte* in, Byte* out, const int n) {
    PixelWords left = loadWords<BPP>(in);
    storeWords<BPP>(out, left);
    for (int i = BPP; i < n; i += BPP) {
        left = (loadWords<BPP>(in + i) + (left >> 1)) & 0xFF;
        storeWords<BPP>(out + i, left);
    }
}

template <int BPP>
void reconstructPaeth(const Byte* in, Byte* out, const Byte* prior, const int n) {
    // On the first pixel the left and up-left neighbours are zeros, and Paeth then picks the one above.
    PixelWords upLeft = loadWords<BPP>(prior);
    PixelWords left = (loadWords<BPP>(in) + upLeft) & 0xFF;
    storeWords<BPP>(out, left);
    for (int i = BPP; i < n; i += BPP) {
        const PixelWords up = loadWords<BPP>(prior + i);
        // As PngFilter::paeth, lane by lane: the distances of a + b - c from a, b and c.
        const PixelWords pa = magnitude(up - upLeft);
        const PixelWords pb = magnitude(left - upLeft);
        const PixelWords pc = magnitude(up - upLeft + left - upLeft);
        const PixelWords takeLeft = (pa <= pb) & (pa <= pc);
        const PixelWords takeUp = ~takeLeft & (pb <= pc);
        const PixelWords predicted = (left & takeLeft) | (up & takeUp) | (upLeft & ~(takeLeft | takeUp));
        left = (loadWords<BPP>(in + i) + predicted) & 0xFF;
        storeWords<BPP>(out + i, left);
        upLeft = up;
    }
}

template <int BPP>
void reconstructRow(const int type, const Byte* in, Byte* out, const Byte* prior, const int n) {
    switch (type) {
        case PngFilter::SUB:
            reconstructSub<BPP>(in, out, n);
            break;
        case PngFilter::UP:
            if (prior) {
                reconstructUp(in, out, prior, n);
            } else {
                copyRow(in, out, n);
            }
            break;
        case PngFilter::AVERAGE:
            if (prior) {
                reconstructAverage<BPP>(in, out, prior, n);
            } else {
                reconstructAverageTop<BPP>(in, out, n);
            }
            break;
        case PngFilter::PAETH:
            // With nothing above, Paeth always picks the left neighbour: it is Sub.
            if (prior) {
                reconstructPaeth<BPP>(in, out, prior, n);
            } else {
                reconstructSub<BPP>(in, out, n);
            }
            break;
        default:
            copyRow(in, out, n);
            break;
    }
}

}  // namespace

void PngFilter::reconstruct(const int type, const unsigned char* in, unsigned char* out,
                            const unsigned char* prior, const int rowBytes, const int bpp) {
    if (rowBytes <= 0) {
        return;
    }
    // The loops step by whole pixels; a row of any other shape is passed through rather than overrun.
    if (bpp < 1 || bpp > 4 || rowBytes % bpp != 0) {
        copyRow(in, out, rowBytes);
        return;
    }
    switch (bpp) {
        case 1:
            reconstructRow<1>(type, in, out, prior, rowBytes);
            break;
        case 2:
            reconstructRow<2>(type, in, out, prior, rowBytes);
            break;
        case 3:
            reconstructRow<3>(type, in, out, prior, rowBytes);
            break;
        default:
            reconstructRow<4>(type, in, out, prior, rowBytes);
            break;
    }
}

void PngFilter::apply(const int type, const unsigned char* row, const unsigned char* prior,
                      const int rowBytes, const int bpp, unsigned char* out) {
    for (int i = 0; i < rowBytes; ++i) {
        const int a = i >= bpp ? row[i - bpp] : 0;
        const int b = prior ? prior[i] : 0;
        const int c = prior && i >= bpp ? prior[i - bpp] : 0;
        int predicted = 0;
        switch (type) {
            case SUB:
                predicted = a;
                break;
            case UP:
                predicted = b;
                break;
            case AVERAGE:
                predicted = (a + b) / 2;
                break;
            case PAETH:
                predicted = paeth(a, b, c);
                break;
            default:
                break;
        }
        out[i] = static_cast<unsigned char>(row[i] - predicted);
    }
}
