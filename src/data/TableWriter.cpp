/*
 * Rows are serialized as they are added, while the count that must precede them is known only at
 * the end; getBytes therefore joins the two, and writeFile stores the result.
 */
#include "data/TableWriter.h"

#include <cstdio>

void TableWriter::add(const PIMap& row) {
    layout_.writeRow(row, rows_);
    ++rowCount_;
}

std::vector<char> TableWriter::getBytes() const {
    OutputStream count;
    count.writeInt(rowCount_);
    std::vector<char> bytes(static_cast<size_t>(count.getSize() + rows_.getSize()));
    count.getBuf(bytes.data(), static_cast<unsigned>(count.getSize()));
    rows_.getBuf(bytes.data() + count.getSize(), static_cast<unsigned>(rows_.getSize()));
    return bytes;
}

bool TableWriter::writeFile(const std::string& path) const {
    const std::vector<char> bytes = getBytes();
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) {
        return false;
    }
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    // fclose comes first so that the file is closed even after a short write; it also flushes
    // buffered bytes, so its failure counts too.
    return std::fclose(file) == 0 && written;
}
