// The layout of one packaged data table and its matched row reader and writer. The three tables (StageEXC,
// ItemEXC, GoldEXC) each declare their field list with it; TableWriter writes files in the same layouts.
#pragma once

#include <cstddef>
#include <memory>
#include <vector>

class InputStream;
class OutputStream;
class PIMap;

// A file is an int row count n, then n rows; a row is its id (an int, the map's id) and then the fields,
// in their order, each put under its key. Ints and floats are big-endian, strings a 16-bit length and bytes.
class TableLayout {
public:
    enum Type { INT, FLOAT, STRING };
    struct Field {
        const char* key;
        Type type;
    };

    template <size_t N>
    constexpr explicit TableLayout(const Field (&fields)[N]) : fields_(fields), count_(N) {}

    const Field* begin() const { return fields_; }
    const Field* end() const { return fields_ + count_; }

    // Appends the rows of `in` to `rows`. The count comes from outside, so it is trusted only as far as the
    // bytes go: a row that runs past the end is dropped and ends the read, and a negative count reads
    // nothing. Returns false when the data ended before the count did.
    bool readRows(InputStream& in, std::vector<std::unique_ptr<PIMap>>& rows) const;
    // readRows over the packaged file `path` (opened with InputStream::open, which logs a missing file); a
    // table cut short is logged with its path.
    void readFile(const char* path, std::vector<std::unique_ptr<PIMap>>& rows) const;

    // A key the row lacks is written as 0, 0.0 or "", as the map would give it.
    void writeRow(const PIMap& row, OutputStream& out) const;

private:
    const Field* fields_ = nullptr;
    size_t count_ = 0;
};
