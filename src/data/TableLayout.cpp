#include "data/TableLayout.h"

#include "data/InputStream.h"
#include "data/OutputStream.h"
#include "data/PIMap.h"
#include "engine/Log.h"

namespace {

constexpr const char* kTag = "TableLayout";

}  // namespace

bool TableLayout::readRows(InputStream& in, std::vector<std::unique_ptr<PIMap>>& rows) const {
    // Overrun is sticky: on a stream that has already run dry no row could be told apart from padding.
    if (in.isOverrun()) {
        return false;
    }
    const int count = in.readInt();
    // Every row ends in a check of the stream, so a count of 2 billion over a few bytes stops after at
    // most one row more than the bytes hold, and keeps none that was padded with zeros.
    for (int i = 0; i < count && !in.isOverrun(); ++i) {
        auto row = std::make_unique<PIMap>(in.readInt());
        for (const Field& field : *this) {
            switch (field.type) {
                case INT:
                    row->put(field.key, in.readInt());
                    break;
                case FLOAT:
                    row->put(field.key, in.readFloat());
                    break;
                case STRING:
                    row->put(field.key, in.readUTF());
                    break;
            }
        }
        if (!in.isOverrun()) {
            rows.push_back(std::move(row));
        }
    }
    return !in.isOverrun();
}

void TableLayout::readFile(const char* path, std::vector<std::unique_ptr<PIMap>>& rows) const {
    InputStream in;
    in.open(path);
    const size_t before = rows.size();
    // An empty stream has already been logged by open().
    if (!readRows(in, rows) && in.getSize() > 0) {
        engine::Log::write(kTag, "table cut short after %zu rows: %s", rows.size() - before,
                           path ? path : "");
    }
}

void TableLayout::writeRow(const PIMap& row, OutputStream& out) const {
    out.writeInt(row.getId());
    for (const Field& field : *this) {
        switch (field.type) {
            case INT:
                out.writeInt(row.getInt(field.key));
                break;
            case FLOAT:
                out.writeFloat(row.getFloat(field.key));
                break;
            case STRING:
                out.writeUTF(row.getString(field.key));
                break;
        }
    }
}
