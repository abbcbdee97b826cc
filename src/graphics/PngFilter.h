// The five row filters of PNG (filter method 0), which OPD images use for their true-colour rows: the
// reconstruction that OpenOpd runs on every decoded row, and the filtering that OpdWriter applies.
#pragma once

class PngFilter {
public:
    // The filter-type byte that starts each row.
    static constexpr int NONE = 0;
    static constexpr int SUB = 1;
    static constexpr int UP = 2;
    static constexpr int AVERAGE = 3;
    static constexpr int PAETH = 4;
    static constexpr int COUNT = 5;

    // Reconstructs one row of `rowBytes` bytes, whole pixels of `bpp` (1 to 4) bytes each, from its
    // filtered bytes `in` into `out`. `prior` is the reconstructed row above, or nullptr for the top row,
    // whose missing neighbours are zeros. Any type outside 1..4 is taken as NONE. `out` may be `in` itself or
    // lie before it in the same buffer (the decoder drops the filter bytes while it reconstructs), but must
    // not overlap `prior`.
    static void reconstruct(int type, const unsigned char* in, unsigned char* out, const unsigned char* prior,
                            int rowBytes, int bpp);

    // The writer's side of reconstruct: filters `row` with `type` into `out`, `prior` being the unfiltered
    // row above or nullptr for the top row. `out` must not overlap the other rows.
    static void apply(int type, const unsigned char* row, const unsigned char* prior, int rowBytes, int bpp,
                      unsigned char* out);

    // The neighbour (left a, up b or up-left c) that lies nearest to a + b - c, ties going in that order.
    static int paeth(int a, int b, int c) {
        const int pa = b > c ? b - c : c - b;  // |p - a| with p = a + b - c
        const int pb = a > c ? a - c : c - a;  // |p - b|
        const int pc = a + b > 2 * c ? a + b - 2 * c : 2 * c - a - b;
        if (pa <= pb && pa <= pc) {
            return a;
        }
        return pb <= pc ? b : c;
    }
};
