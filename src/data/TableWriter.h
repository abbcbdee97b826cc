// Writes a data table file from property maps, in the layout its reader takes (StageEXC::getLayout() and
// the others). Used by the asset compiler that packages the tables and by the tests.
#pragma once

#include <string>
#include <vector>

#include "data/OutputStream.h"
#include "data/TableLayout.h"

class PIMap;

class TableWriter {
public:
    // The layouts are the tables' own static ones, which outlive any writer.
    explicit TableWriter(const TableLayout& layout) : layout_(layout) {}

    // Appends one row: the map's id, then the layout's fields looked up by key (0, 0.0 or "" when missing).
    void add(const PIMap& row);
    int getRowCount() const { return rowCount_; }

    // The whole file: the row count, then the rows in the order they were added.
    std::vector<char> getBytes() const;
    // Replaces the file at `path` (a file-system path, not a resource name); false when it cannot be written.
    bool writeFile(const std::string& path) const;

private:
    const TableLayout& layout_;
    OutputStream rows_;
    int rowCount_ = 0;
};
