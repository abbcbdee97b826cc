// engine::inflateZlib for the browser build, which leaves out Inflate.cpp (zlib and libdeflate): the same
// seam, with the page's fflate as the default behind it.
#include "engine/web/WebInflate.h"

#include <emscripten/emscripten.h>

#include <climits>

namespace engine {

namespace {

InflateFunction& installed() {
    static InflateFunction function = nullptr;
    return function;
}

// 0: whole, `produced` bytes; 1: more than `capacity` bytes; 2: damaged, cut short or failing its checksum,
// with `produced` good bytes before the fault; 3: the page has no fflate. fflate fills at most the buffer it
// is given, silently, so it gets one byte more than the capacity to tell a stream that is too long. A
// damaged stream is read again in small pieces through fflate's streaming inflate, which hands over what it
// has decoded after each piece.
// The body is JavaScript, which clang-format would break.
// clang-format off
EM_JS(int, quarvel_inflate, (const unsigned char* source, int inSize, unsigned char* out, int capacity,
                             int* produced),
{
    var lib = (typeof fflate != "undefined") ? fflate : null;
    HEAP32[produced >> 2] = 0;
    if (!lib) {
        return 3;
    }
    var input = HEAPU8.subarray(source, source + inSize);
    var result;
    try {
        result = lib.unzlibSync(input, {out : new Uint8Array(capacity + 1)});
    } catch (e) {
        var got = 0;
        var stream = new lib.Unzlib(function(chunk) {
            var room = capacity - got;
            var take = Math.min(room, chunk.length);
            HEAPU8.set(chunk.subarray(0, take), out + got);
            got += take;
        });
        try {
            for (var at = 0; at < inSize; at += 512) {
                stream.push(input.subarray(at, Math.min(inSize, at + 512)), at + 512 >= inSize);
            }
        } catch (e2) {
        }
        HEAP32[produced >> 2] = got;
        return 2;
    }
    var length = Math.min(result.length, capacity);
    HEAPU8.set(result.subarray(0, length), out);
    HEAP32[produced >> 2] = length;
    if (result.length > capacity) {
        return 1;
    }
    // fflate leaves the stream's Adler-32 unchecked; zlib checks it, and so does this seam.
    var a = 1, b = 0;
    for (var i = 0; i < result.length;) {
        for (var end = Math.min(i + 5552, result.length); i < end; ++i) {
            a += result[i];
            b += a;
        }
        a %= 65521;
        b %= 65521;
    }
    var stored = ((input[inSize - 4] << 24) | (input[inSize - 3] << 16) | (input[inSize - 2] << 8) |
                  input[inSize - 1]) >>> 0;
    return stored === (((b << 16) | a) >>> 0) ? 0 : 2;
});
// clang-format on

}  // namespace

InflateResult webInflate(const unsigned char* in, const size_t inSize, unsigned char* out,
                         const size_t capacity) {
    InflateResult result;
    if (inSize == 0 || inSize > INT_MAX || capacity >= INT_MAX) {
        result.problem = "data error";
        return result;
    }
    int produced = 0;
    const int status =
        quarvel_inflate(in, static_cast<int>(inSize), out, static_cast<int>(capacity), &produced);
    result.produced = produced > 0 ? static_cast<size_t>(produced) : 0;
    result.complete = status == 0;
    result.problem = status == 0   ? ""
                     : status == 1 ? "buffer error"
                     : status == 2 ? "data error"
                                   : "no inflate on the page";
    return result;
}

InflateResult inflateZlib(const unsigned char* in, const size_t inSize, unsigned char* out,
                          const size_t capacity) {
    const InflateFunction function = installed();
    return function ? function(in, inSize, out, capacity) : webInflate(in, inSize, out, capacity);
}

void installInflate(const InflateFunction function) {
    installed() = function;
}

}  // namespace engine
