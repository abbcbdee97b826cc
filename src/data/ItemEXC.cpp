/*
 * Fills the list of item rows from a file or a stream, both through the same TableLayout. kFields
 * names the columns and fixes their order, so changing it changes the file format too.
 */
#include "data/ItemEXC.h"

#include "data/InputStream.h"
#include "data/TableLayout.h"

namespace {

// The fields after the row's id, in file order.
constexpr TableLayout::Field kFields[] = {
    {"name", TableLayout::STRING}, {"spriteID", TableLayout::INT}, {"gem1", TableLayout::INT},
    {"gem2", TableLayout::INT},    {"info", TableLayout::STRING},
};
constexpr TableLayout kLayout(kFields);

}  // namespace

std::vector<std::unique_ptr<PIMap>> ItemEXC::dataList;

void ItemEXC::load(const char* path) {
    kLayout.readFile(path, dataList);
}

void ItemEXC::load(InputStream& in) {
    kLayout.readRows(in, dataList);
}

const TableLayout& ItemEXC::getLayout() {
    return kLayout;
}
