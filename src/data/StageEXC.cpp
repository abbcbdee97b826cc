/*
 * One static field list drives both ways of loading the stage table, from a packaged file or from
 * an open stream. Both append to dataList, so a second load adds its rows behind the first.
 */
#include "data/StageEXC.h"

#include "data/InputStream.h"
#include "data/TableLayout.h"

namespace {

// The fields after the row's id, in file order.
constexpr TableLayout::Field kFields[] = {
    {"x", TableLayout::INT},        {"y", TableLayout::INT},       {"name", TableLayout::STRING},
    {"spriteID", TableLayout::INT}, {"lock", TableLayout::STRING}, {"next", TableLayout::INT},
    {"dataID", TableLayout::INT},
};
// Keeps a pointer to kFields, not a copy, so the array must live as long as the layout.
constexpr TableLayout kLayout(kFields);

}  // namespace

std::vector<std::unique_ptr<PIMap>> StageEXC::dataList;

void StageEXC::load(const char* path) {
    kLayout.readFile(path, dataList);
}

void StageEXC::load(InputStream& in) {
    kLayout.readRows(in, dataList);
}

const TableLayout& StageEXC::getLayout() {
    return kLayout;
}
