// The gold table "data/gold.data": one property map per row, loaded once by the boot screen and kept for the
// whole run. No screen reads its rows; TableWriter makes the file (the asset compiler, the tests).
#pragma once

#include <memory>
#include <vector>

#include "data/PIMap.h"

class InputStream;
class TableLayout;

class GoldEXC {
public:
    // Appends the rows of the packaged file (a path from Language::RES); a missing file adds none.
    static void load(const char* path);
    // Appends the rows held in `in`; see TableLayout::readRows for what damaged data gives.
    static void load(InputStream& in);
    static const std::vector<std::unique_ptr<PIMap>>& getDataList() { return dataList; }
    static const TableLayout& getLayout();
    // For tests only: the game never unloads a table, so a second load would append a second copy.
    static void clear() { dataList.clear(); }

private:
    static std::vector<std::unique_ptr<PIMap>> dataList;
};
