// Decodes arbitrary text, which must stay inside its input, and encodes the input as bytes, which must decode
// back to the same bytes with the MIME line breaks where they belong.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "data/ZBase64.h"

namespace {

void check(bool ok) {
    if (!ok) {
        std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const int n = static_cast<int>(size);

    int count = 0;
    const std::string decoded = ZBase64::Decode(reinterpret_cast<const char*>(data), n, count);
    check(count == static_cast<int>(decoded.size()));
    check(decoded.size() <= (size + 3) / 4 * 3);

    const std::string text = ZBase64::Encode(data, n);
    check(text.size() == (size + 2) / 3 * 4 + size / 57 * 2);
    for (size_t at = 76; at < text.size(); at += 78) {
        check(text.compare(at, 2, "\r\n") == 0);
    }

    int roundCount = 0;
    const std::string back = ZBase64::Decode(text.data(), static_cast<int>(text.size()), roundCount);
    check(roundCount == n);
    check(back.size() == size &&
          (size == 0 || back.compare(0, size, reinterpret_cast<const char*>(data), size) == 0));
    return 0;
}
