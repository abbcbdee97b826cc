#include "engine/Inflate.h"

#include <libdeflate.h>
#include <zlib.h>

#include <limits>

namespace engine {

namespace {

InflateFunction& installed() {
    static InflateFunction function = nullptr;
    return function;
}

}  // namespace

InflateResult zlibInflate(const unsigned char* in, const size_t inSize, unsigned char* out,
                          const size_t capacity) {
    InflateResult result;
    if (inSize == 0 || inSize > std::numeric_limits<uLong>::max() ||
        capacity > std::numeric_limits<uLongf>::max()) {
        result.problem = zError(Z_DATA_ERROR);
        return result;
    }
    uLongf produced = static_cast<uLongf>(capacity);
    const int status = uncompress(out, &produced, in, static_cast<uLong>(inSize));
    // zlib could not even start, and then leaves the count as it was.
    result.produced = status == Z_MEM_ERROR ? 0 : static_cast<size_t>(produced);
    result.complete = status == Z_OK;
    result.problem = result.complete ? "" : zError(status);
    return result;
}

InflateResult libdeflateInflate(const unsigned char* in, const size_t inSize, unsigned char* out,
                                const size_t capacity) {
    // One decompressor per thread: it is a few kilobytes of tables, made once.
    thread_local struct Decompressor {
        libdeflate_decompressor* d = libdeflate_alloc_decompressor();
        ~Decompressor() { libdeflate_free_decompressor(d); }
    } decompressor;
    if (decompressor.d != nullptr && inSize > 0) {
        size_t produced = 0;
        const libdeflate_result status =
            libdeflate_zlib_decompress(decompressor.d, in, inSize, out, capacity, &produced);
        // A whole stream that filled the buffer, or ended before it: exactly what uncompress says Z_OK to.
        if (status == LIBDEFLATE_SUCCESS) {
            InflateResult result;
            result.produced = produced;
            result.complete = true;
            return result;
        }
    }
    // libdeflate tells nothing of how far a damaged stream got; zlib does, and says why it stopped.
    return zlibInflate(in, inSize, out, capacity);
}

InflateResult inflateZlib(const unsigned char* in, const size_t inSize, unsigned char* out,
                          const size_t capacity) {
    const InflateFunction function = installed();
    return function ? function(in, inSize, out, capacity) : libdeflateInflate(in, inSize, out, capacity);
}

void installInflate(const InflateFunction function) {
    installed() = function;
}

}  // namespace engine
