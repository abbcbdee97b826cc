// The engine's one inflate: a whole zlib stream into a buffer of known size, as the OPD decoder needs it.
// The desktop backends share the default (libdeflate, with zlib for the rows a damaged stream still gives);
// another backend can install its own, e.g. one that hands the work to its platform.
#pragma once

#include <cstddef>

namespace engine {

struct InflateResult {
    // Bytes written from the start of the output, all of them good.
    size_t produced = 0;
    // True when the stream was whole and fitted the buffer.
    bool complete = false;
    // What went wrong, for the log, when not complete ("" otherwise).
    const char* problem = "";
};

using InflateFunction = InflateResult (*)(const unsigned char* in, size_t inSize, unsigned char* out,
                                          size_t capacity);

// Inflates the zlib stream `in` into out[0 .. capacity). A stream that is damaged, cut short or longer than
// the buffer gives as many good bytes as could be had before the fault.
InflateResult inflateZlib(const unsigned char* in, size_t inSize, unsigned char* out, size_t capacity);

// The inflate inflateZlib() uses from now on; nullptr restores the default.
void installInflate(InflateFunction function);

// The default's two halves, for backends that want one of them and for comparing them: zlib's one-shot
// uncompress, and libdeflate falling back to it only when the stream is not whole.
InflateResult zlibInflate(const unsigned char* in, size_t inSize, unsigned char* out, size_t capacity);
InflateResult libdeflateInflate(const unsigned char* in, size_t inSize, unsigned char* out, size_t capacity);

}  // namespace engine
