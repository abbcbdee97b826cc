// Feeds hostile bytes to the settings-file parser, which must stay inside them; whatever it accepts must be
// exactly what the writer makes of the parsed entries, and that must parse back to the same entries.
#include <zlib.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "engine/FileSettingsStore.h"

namespace {

using Bytes = std::vector<unsigned char>;
using Entries = std::map<std::string, std::string>;
using engine::FileSettingsStore;

const size_t kHeaderBytes = 16;
const size_t kChecksumBytes = 4;

void check(bool ok) {
    if (!ok) {
        std::abort();
    }
}

void putU32(Bytes& bytes, const size_t at, const uint32_t value) {
    bytes[at] = static_cast<unsigned char>(value >> 24);
    bytes[at + 1] = static_cast<unsigned char>(value >> 16);
    bytes[at + 2] = static_cast<unsigned char>(value >> 8);
    bytes[at + 3] = static_cast<unsigned char>(value);
}

// Every buffer handed to the parser is a vector of exactly its size, so that a read one byte past the end
// lands outside the allocation (a string's terminating NUL would hide it).
void parseAndRoundTrip(const Bytes& bytes) {
    Entries entries;
    if (FileSettingsStore::parse(bytes.data(), bytes.size(), entries) != nullptr) {
        check(entries.empty());
        return;
    }
    // The format has no slack (exact length, count and order), so an accepted file is the writer's own.
    std::string text;
    check(FileSettingsStore::serialize(entries, text));
    const Bytes written(text.begin(), text.end());
    check(written == bytes);

    Entries back;
    check(FileSettingsStore::parse(written.data(), written.size(), back) == nullptr);
    check(back == entries);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const Bytes bytes(data, data + size);
    parseAndRoundTrip(bytes);

    // Mutations almost never keep the body length and checksum right, so the entries behind them would go
    // unexplored; the same bytes with both mended reach them.
    if (size < kHeaderBytes + kChecksumBytes) {
        return 0;
    }
    Bytes mended = bytes;
    putU32(mended, 12, static_cast<uint32_t>(size - kHeaderBytes - kChecksumBytes));
    const uLong crc = crc32(crc32(0L, Z_NULL, 0), mended.data(), static_cast<uInt>(size - kChecksumBytes));
    putU32(mended, size - kChecksumBytes, static_cast<uint32_t>(crc));
    if (mended != bytes) {
        parseAndRoundTrip(mended);
    }
    return 0;
}
