// Drives every InputStream reader over hostile bytes in an order the input chooses, and checks each value
// against the bytes themselves: nothing may be read from outside the buffer, missing bytes read as zero.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "data/InputStream.h"

namespace {

void check(bool ok) {
    if (!ok) {
        std::abort();
    }
}

// The model of the stream: the same bytes, a position that never passes the end, and whether any read
// has asked for more than was left.
struct Model {
    std::vector<unsigned char> bytes;
    size_t position = 0;
    bool overrun = false;

    unsigned int take(int n) {
        unsigned int value = 0;
        for (int i = 0; i < n; ++i) {
            overrun = overrun || position >= bytes.size();
            value = (value << 8) | (position < bytes.size() ? bytes[position++] : 0);
        }
        return value;
    }
    void endRead() {
        position = bytes.size();
        overrun = true;
    }
};

}  // namespace

// Layout: one byte with the number of operation bytes, the operations, then the stream's bytes, which
// are appended in two parts so that a second open() is part of every run.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) {
        return 0;
    }
    const size_t opCount = std::min<size_t>(data[0], size - 1);
    const uint8_t* ops = data + 1;
    const uint8_t* payload = ops + opCount;
    const size_t payloadSize = size - 1 - opCount;
    const size_t firstPart = payloadSize / 2;

    InputStream in;
    in.open(reinterpret_cast<const char*>(payload), static_cast<int>(firstPart));
    in.open(reinterpret_cast<const char*>(payload + firstPart), static_cast<int>(payloadSize - firstPart));
    Model model;
    model.bytes.assign(payload, payload + payloadSize);
    check(in.getSize() == static_cast<int>(payloadSize));

    for (size_t i = 0; i < opCount; ++i) {
        const uint8_t op = ops[i];
        switch (op % 7) {
            case 0:
                check(in.readChar() == model.take(1));
                break;
            case 1:
                check(in.readBool() == (model.take(1) != 0));
                break;
            case 2:
                check(in.readShort() == static_cast<int16_t>(model.take(2)));
                break;
            case 3:
                check(in.readInt() == static_cast<int32_t>(model.take(4)));
                break;
            case 4: {
                const float value = in.readFloat();
                const uint32_t bits = model.take(4);
                check(std::memcmp(&value, &bits, sizeof bits) == 0);
                break;
            }
            case 5: {
                const std::string text = in.readUTF();
                const int length = static_cast<int16_t>(model.take(2));
                const size_t left = model.bytes.size() - model.position;
                if (length < 0 || static_cast<size_t>(length) > left) {
                    check(text.empty());
                    model.endRead();
                } else {
                    check(text.size() == static_cast<size_t>(length));
                    check(text.empty() ||
                          std::memcmp(text.data(), &model.bytes[model.position], text.size()) == 0);
                    model.position += static_cast<size_t>(length);
                }
                break;
            }
            default: {
                // Sizes from -4 to 31, so that negative, empty, inside and past-the-end blocks all occur.
                const int n = (op >> 3) - 4;
                const std::unique_ptr<char[]> block(in.readBuf(n));
                if (n < 0 || static_cast<size_t>(n) > model.bytes.size() - model.position) {
                    check(block == nullptr);
                    model.endRead();
                    break;
                }
                check(block != nullptr);
                for (int k = 0; k < n; ++k) {
                    check(static_cast<unsigned char>(block[k]) == model.take(1));
                }
                break;
            }
        }
        check(in.getPosition() == static_cast<int>(model.position));
        check(in.isOverrun() == model.overrun);
        check(in.available() == static_cast<int>(model.bytes.size() - model.position));
    }
    return 0;
}
