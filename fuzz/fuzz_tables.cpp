// Runs the three data-table readers over hostile bytes. Whatever a reader keeps must be exactly what the
// bytes hold: written back with TableWriter, the kept rows give the very bytes they were read from, and a
// table stops short of its row count only when the bytes ran out.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "data/GoldEXC.h"
#include "data/InputStream.h"
#include "data/ItemEXC.h"
#include "data/StageEXC.h"
#include "data/TableWriter.h"

namespace {

void check(bool ok) {
    if (!ok) {
        std::abort();
    }
}

template <class Table>
void readAndCheck(const uint8_t* data, const size_t size) {
    Table::clear();
    InputStream in;
    in.open(reinterpret_cast<const char*>(data), static_cast<int>(size));
    Table::load(in);
    const size_t kept = Table::getDataList().size();

    TableWriter writer(Table::getLayout());
    for (const auto& row : Table::getDataList()) {
        writer.add(*row);
    }
    const std::vector<char> written = writer.getBytes();
    if (size < 4) {
        check(kept == 0 && in.isOverrun());
    } else {
        const uint32_t bits = (uint32_t{data[0]} << 24) | (uint32_t{data[1]} << 16) |
                              (uint32_t{data[2]} << 8) | uint32_t{data[3]};
        const int32_t count = static_cast<int32_t>(bits);
        check(written.size() <= size);
        check(std::memcmp(written.data() + 4, data + 4, written.size() - 4) == 0);
        if (in.isOverrun()) {
            check(count > 0 && kept < static_cast<size_t>(count));
        } else {
            check(kept == (count < 0 ? 0u : static_cast<size_t>(count)));
            check(in.getPosition() == static_cast<int>(written.size()));
        }
    }

    // A second load appends the same rows again.
    InputStream again;
    again.open(reinterpret_cast<const char*>(data), static_cast<int>(size));
    Table::load(again);
    check(Table::getDataList().size() == 2 * kept);
    Table::clear();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Sizes are ints in the streams; libFuzzer's inputs are far below that.
    if (size > (1u << 24)) {
        return 0;
    }
    readAndCheck<StageEXC>(data, size);
    readAndCheck<ItemEXC>(data, size);
    readAndCheck<GoldEXC>(data, size);
    return 0;
}
