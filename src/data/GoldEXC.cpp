/*
 * Reads table rows into property maps through one TableLayout, which both loads and getLayout
 * share, so the order of kFields has to match the order in the file.
 */
#include "data/GoldEXC.h"

#include "data/InputStream.h"
#include "data/TableLayout.h"

namespace {

// The fields after the row's id, in file order.
constexpr TableLayout::Field kFields[] = {
    {"name", TableLayout::STRING},
    {"gold", TableLayout::INT},
    {"rmb", TableLayout::FLOAT},
};
constexpr TableLayout kLayout(kFields);

}  // namespace

std::vector<std::unique_ptr<PIMap>> GoldEXC::dataList;

void GoldEXC::load(const char* path) {
    kLayout.readFile(path, dataList);
}

void GoldEXC::load(InputStream& in) {
    kLayout.readRows(in, dataList);
}

const TableLayout& GoldEXC::getLayout() {
    return kLayout;
}
