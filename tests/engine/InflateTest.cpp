// The engine's inflate: libdeflate for whole streams, and for damaged ones exactly the good bytes zlib
// gets out of them, so the OPD decoder shows the same rows of a damaged picture whichever inflate runs.
#include "engine/Inflate.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<unsigned char>;

// compress2 takes the buffer's capacity in `size` and replaces it with the bytes actually written,
// so the buffer starts at zlib's worst-case bound and is trimmed afterwards.
Bytes deflated(const Bytes& plain) {
    uLongf size = compressBound(static_cast<uLong>(plain.size()));
    Bytes out(size);
    EXPECT_EQ(compress2(out.data(), &size, plain.data(), static_cast<uLong>(plain.size()), 6), Z_OK);
    out.resize(size);
    return out;
}

// In each run of 97 bytes the first 60 hold a slowly rising value and the other 37 are random, so
// the stream mixes repeats with data that hardly compresses. The fixed seed keeps the damage below
// at the same place in every run.
Bytes rows() {
    std::mt19937 random(5);
    Bytes plain(50000);
    for (size_t i = 0; i < plain.size(); ++i) {
        plain[i] = static_cast<unsigned char>(i % 97 < 60 ? i / 300 : random());
    }
    return plain;
}

}  // namespace

TEST(Inflate, GivesWholeStreamsAndTheGoodBytesOfDamagedOnesAsZlibDoes) {
    const Bytes plain = rows();
    const Bytes whole = deflated(plain);
    Bytes flipped = whole;
    flipped[flipped.size() / 2] ^= 0x55;
    Bytes badChecksum = whole;
    // The last byte belongs to the checksum at the end of a zlib stream, so the compressed data
    // itself stays intact and only the final check can fail.
    badChecksum.back() ^= 1;
    struct Case {
        const char* what;
        Bytes stream;
        size_t capacity;
        bool complete;
    };
    const Case cases[] = {
        {"a whole stream", whole, plain.size(), true},
        {"a whole stream into a larger buffer", whole, plain.size() + 100, true},
        {"a stream longer than the buffer", whole, plain.size() / 3, false},
        {"a stream cut in half", Bytes(whole.begin(), whole.begin() + whole.size() / 2), plain.size(), false},
        {"a stream with a flipped byte", flipped, plain.size(), false},
        {"a stream with a wrong checksum", badChecksum, plain.size(), false},
        {"no stream at all", Bytes{}, plain.size(), false},
        {"not a zlib stream", Bytes(64, 0xAB), plain.size(), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Bytes got(c.capacity, 0xEE);
        Bytes reference(c.capacity, 0xEE);
        const engine::InflateResult r =
            engine::inflateZlib(c.stream.data(), c.stream.size(), got.data(), got.size());
        const engine::InflateResult z =
            engine::zlibInflate(c.stream.data(), c.stream.size(), reference.data(), reference.size());
        EXPECT_EQ(r.complete, c.complete);
        EXPECT_EQ(z.complete, c.complete);
        EXPECT_EQ(r.produced, z.produced);
        EXPECT_EQ(std::string(r.problem), std::string(z.problem));
        // Must be fatal: the comparison below reads `produced` bytes from both buffers and would
        // run past them if the count were too large.
        ASSERT_LE(r.produced, got.size());
        EXPECT_EQ(0, std::memcmp(got.data(), reference.data(), r.produced));
        if (c.complete) {
            // For the larger buffer this shows that the count is the size of the data, not the
            // capacity.
            EXPECT_EQ(r.produced, plain.size());
            EXPECT_EQ(0, std::memcmp(got.data(), plain.data(), plain.size()));
        }
    }
}

TEST(Inflate, AnInstalledInflateTakesOverUntilTheDefaultIsRestored) {
    // Static, so the lambda can count without capturing anything.
    static int calls = 0;
    const engine::InflateFunction counting = [](const unsigned char*, size_t, unsigned char*, size_t) {
        ++calls;
        return engine::InflateResult{};
    };
    const Bytes plain = rows();
    const Bytes whole = deflated(plain);
    Bytes out(plain.size());
    engine::installInflate(counting);
    EXPECT_FALSE(engine::inflateZlib(whole.data(), whole.size(), out.data(), out.size()).complete);
    EXPECT_EQ(calls, 1);
    // Null brings the default back. Without this, later tests in the same process would still
    // reach the counting function, whose empty result is never complete.
    engine::installInflate(nullptr);
    EXPECT_TRUE(engine::inflateZlib(whole.data(), whole.size(), out.data(), out.size()).complete);
    EXPECT_EQ(calls, 1);
}
